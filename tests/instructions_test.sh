#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The user-space instructions that each program spends per listing byte, counted by callgrind
# (exact, unlike a time) on a generated 1 MiB listing of data lines, less those of an empty
# run; fails above LIMIT.
# Usage: instructions_test.sh LIMIT PROGRAM...
set -euo pipefail
limit=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The benchmark's kind of listing: an origin, data lines of random bytes, a start line.
python3 - "$work/listing.lst" <<'PY'
import random, sys
rng = random.Random(20261224)
lines = b"".join(b"%02X\r\n" % rng.randrange(256) for _ in range((1 << 20) // 4 - 4))
open(sys.argv[1], "wb").write(b":0000\r\n" + lines + b"$0000\r\n")
PY
: >"$work/empty.lst"
bytes=$(stat -c %s "$work/listing.lst")
counted() {
  # Output to a regular file, as the benchmark's: a character device is written piece by piece.
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" <"$2" >"$work/out" \
    2>"$work/log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log"
}
status=0
for program in "$@"; do
  per_byte=$(awk -v run="$(counted "$program" "$work/listing.lst")" \
    -v empty="$(counted "$program" "$work/empty.lst")" -v bytes="$bytes" \
    'BEGIN { printf "%.2f", (run - empty) / bytes }')
  if awk -v n="$per_byte" -v limit="$limit" 'BEGIN { exit !(n > limit) }'; then
    echo "FAIL: $(basename "$program"): $per_byte instructions per listing byte, over $limit"
    status=1
  else
    echo "$(basename "$program"): $per_byte instructions per listing byte (at most $limit)"
  fi
done
exit $status
