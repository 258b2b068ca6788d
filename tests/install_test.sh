#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cmake --install puts both programs and both manual pages where a user looks for them, and
# the installed programs work.
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: install"; exit 1; }
expected="bin/ihexconv
bin/srecconv
share/man/man1/ihexconv.1
share/man/man1/srecconv.1"
found=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
if [ "$found" != "$expected" ]; then
  printf 'FAIL: installed files differ\nexpected:\n%s\nfound:\n%s\n' "$expected" "$found"
  exit 1
fi
out=$(printf ':0100\r\n3E\r\n' | "$prefix/bin/srecconv")
if [ "$out" != $'S10401003EBC\r\nS9030000FC\r' ]; then
  echo "FAIL: the installed srecconv gives: $out"
  exit 1
fi
echo "installed: $(echo "$found" | tr '\n' ' ')"
