#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# No program given allocates on the heap, on a complete run or on a failure.
# Usage: no_heap.sh PROGRAM...
set -u
listing=$(dirname "$0")/../examples/monitor.lst
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
expect_no_heap() {
  if ! grep -q 'total heap usage: 0 allocs' "$log"; then
    echo "FAIL: $1"
    grep 'heap usage' "$log"
    status=1
  fi
}
for program in "$@"; do
  name=$(basename "$program")
  valgrind --log-file="$log" "$program" <"$listing" >/dev/null
  expect_no_heap "$name allocates on a complete run"
  valgrind --log-file="$log" "$program" <&- >/dev/null
  expect_no_heap "$name allocates when standard input is closed"
  valgrind --log-file="$log" "$program" <"$listing" >/dev/full
  expect_no_heap "$name allocates when standard output is full"
done
[ $status -eq 0 ] && echo "no heap allocation: $# programs, 3 runs each"
exit $status
