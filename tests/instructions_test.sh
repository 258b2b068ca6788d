#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The user-space instructions that each program spends per listing byte, counted by callgrind
# (exact, unlike a time) on a generated 1 MiB listing of data lines, less those of an empty
# run; fails above LIMIT, and, with --spread, where the programs lie further apart than
# SPREAD (the converters do the same work for lines of the same shape, so that one apart
# from the others has a cost of its own, such as an encoder the compiler kept out of line).
# Usage: instructions_test.sh [--spread SPREAD] LIMIT PROGRAM...
set -euo pipefail
spread=
if [ "$1" = --spread ]; then
  spread=$2
  shift 2
fi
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
counts=()
for program in "$@"; do
  per_byte=$(awk -v run="$(counted "$program" "$work/listing.lst")" \
    -v empty="$(counted "$program" "$work/empty.lst")" -v bytes="$bytes" \
    'BEGIN { printf "%.2f", (run - empty) / bytes }')
  counts+=("$per_byte")
  if awk -v n="$per_byte" -v limit="$limit" 'BEGIN { exit !(n > limit) }'; then
    echo "FAIL: $(basename "$program"): $per_byte instructions per listing byte, over $limit"
    status=1
  else
    echo "$(basename "$program"): $per_byte instructions per listing byte (at most $limit)"
  fi
done
if [ -n "$spread" ]; then
  apart=$(printf '%s\n' "${counts[@]}" | sort -n | awk 'NR == 1 { low = $1 } { high = $1 }
    END { printf "%.2f", high - low }')
  if awk -v apart="$apart" -v spread="$spread" 'BEGIN { exit !(apart > spread) }'; then
    echo "FAIL: the programs lie $apart instructions per listing byte apart, over $spread"
    status=1
  else
    echo "The programs lie $apart instructions per listing byte apart (at most $spread)"
  fi
fi
exit $status
