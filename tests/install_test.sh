#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cmake --install puts the programs, their manual pages and the documents where a user (and
# Debian) looks for them, and the installed programs work.
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: install"; exit 1; }
# Every program has its page, and the build made one page for each: man/PROGRAM.1.
programs=$(cd "$build/man" && ls -- *.1 | sed 's/\.1$//')
expected=$( (for program in $programs; do
  echo "bin/$program"
  echo "share/man/man1/$program.1.gz"
done
printf '%s\n' share/doc/hexconv/changelog.gz share/doc/hexconv/copyright \
  share/doc/hexconv/README.md.gz share/doc/hexconv/examples/monitor.{hex,lst,s19}) | sort)
found=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
if [ "$found" != "$expected" ]; then
  printf 'FAIL: installed files differ\nexpected:\n%s\nfound:\n%s\n' "$expected" "$found"
  exit 1
fi
# The dot keeps the last line end, which $(...) would drop.
out=$(printf ':0100\r\n3E\r\n' | "$prefix/bin/srecconv" && echo .)
if [ "$out" != $'S10401003EBC\r\nS9030000FC\r\n.' ]; then
  echo "FAIL: the installed srecconv gives: $out"
  exit 1
fi
out=$(printf 'DEAD\r\n' | "$prefix/bin/lstcheck" 2>&1)
if [ $? -ne 1 ] || [[ $out != "<stdin>:1: warning: 'DEAD' gives the one byte AD"* ]]; then
  echo "FAIL: the installed lstcheck gives: $out"
  exit 1
fi
out=$(printf ':0100\r\n3E\r\n' | "$prefix/bin/romimage" --size 2 | od -An -tx1)
if [ "$out" != " 3e ff" ]; then
  echo "FAIL: the installed romimage gives: $out"
  exit 1
fi
out=$(printf ':0300300002337A1E\r\n:00000001FF\r\n' | "$prefix/bin/hexlist" && echo .)
if [ "$out" != $':0030\r\n02\r\n33\r\n7A\r\n$0000\r\n.' ]; then
  echo "FAIL: the installed hexlist gives: $out"
  exit 1
fi
out=$(printf ':0100\r\n3E\r\n' | "$prefix/bin/hexcmp" --list - --binary 100 /dev/null)
if [ $? -ne 1 ] || [ "$out" != "0100 3E --" ]; then
  echo "FAIL: the installed hexcmp gives: $out"
  exit 1
fi
# Every entry of the changelog is signed by the build's maintainer, as release.sh names it
# (HEXCONV_MAINTAINER, else git's user), else by the copyright's holders, unless NEWS.md names
# another signer for it.
source=$(dirname "$0")/..
maintainer=$(sed -n 's/^HEXCONV_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
if [ -z "$maintainer" ] && name=$(git -C "$source" config user.name) &&
  email=$(git -C "$source" config user.email); then
  maintainer="$name <$email>"
fi
[ -n "$maintainer" ] || maintainer="the hexconv authors"
signers=$(zcat "$prefix/share/doc/hexconv/changelog.gz" | sed -n 's/^ -- \(.*\)  [A-Z][a-z][a-z], .*/\1/p')
expected=$(bash "$source/tests/news_signers.sh" "$source/NEWS.md" "$maintainer")
if [ -z "$signers" ] || [ "$signers" != "$expected" ]; then
  printf 'FAIL: the changelog is signed by\n%s\nnot\n%s\n' "$signers" "$expected"
  exit 1
fi
# Each line of the changelog but its signatures fits 80 columns, as lintian wants
# (debian-changelog-line-too-long): NEWS.md's lines come into it two columns further in,
# without their backquotes.
long=$(zcat "$prefix/share/doc/hexconv/changelog.gz" | awk '!/^ -- / && length > 80 {print NR ": " $0}')
if [ -n "$long" ]; then
  printf 'FAIL: changelog lines over 80 columns (wrap NEWS.md):\n%s\n' "$long"
  exit 1
fi
# gzip -n leaves out the name and the time, so that the same page always packs the same.
for page in $programs; do
  gz=$prefix/share/man/man1/$page.1.gz
  if ! gzip -t "$gz" || [ "$(od -An -tu1 -j4 -N4 "$gz" | tr -s ' ')" != " 0 0 0 0" ]; then
    echo "FAIL: $page.1.gz is not compressed with gzip -n"
    exit 1
  fi
done
echo "installed: $(echo "$found" | tr '\n' ' ')"
