#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# romimage allocates what it needs before it reads the listing and after, never while it
# reads: the same allocations of the same sizes for a listing of a few lines as for one of a
# quarter of a million, in pieces through a pipe.
# Usage: romimage_heap.sh ROMIMAGE
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
listing=$(dirname "$0")/../examples/monitor.lst
# Every address four times over, with remarks, origins and a line cut at 255 bytes.
for round in 1 2 3 4; do
  printf ':0000\r\n; round %d\r\n' "$round"
  for ((line = 0; line < 65536; line += 256)); do
    printf '%02X\r\n' $((line % 256 + round))
    printf '%.0s3E\r\n' {1..255}
  done
  printf '1%.0s' {1..300}
  printf '\r\n'
done >"$work/large.lst"
usage() {  # INPUT...: valgrind's heap summary of a run
  cat "$@" | valgrind --log-file="$work/log" "$program" --overlap=last --base 0 --size 64K \
    >/dev/null
  grep -o 'total heap usage: .*' "$work/log"
}
status=0
program=$1
small=$(usage "$listing")
large=$(usage "$work/large.lst")
if [ "$small" != "$large" ]; then
  printf 'FAIL: romimage allocates while it reads:\n  %s (the example)\n  %s (%d bytes)\n' \
    "$small" "$large" "$(stat -c %s "$work/large.lst")"
  status=1
fi
[ $status -eq 0 ] && echo "romimage: $small, for the example and a listing of $(stat -c %s "$work/large.lst") bytes"
exit $status
