#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package in BUILD and checks that it holds both programs and both pages.
set -euo pipefail
build=$1
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/hexconv_*.deb)
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
expected="./usr/bin/ihexconv
./usr/bin/srecconv
./usr/share/man/man1/ihexconv.1
./usr/share/man/man1/srecconv.1"
if [ "$files" != "$expected" ]; then
  printf 'FAIL: %s holds\n%s\nnot\n%s\n' "$deb" "$files" "$expected"
  exit 1
fi
echo "$(basename "$deb"): $(echo "$files" | tr '\n' ' ')"
