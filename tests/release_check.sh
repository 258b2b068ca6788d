#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks what scripts/release.sh wrote into DIST: the checksums, the Debian package (lintian,
# its files, its Depends, the programs in it), each Windows .zip (its files, text that
# Notepad shows, programs for the right CPU that run under Wine), and the source tarball,
# which must build with the README's first command in an empty folder.
# Usage: release_check.sh DIST [MAINTAINER]
set -u -o pipefail
dist=$(cd "$1" && pwd)
maintainer=${2:-}
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(hexconv VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { printf 'FAIL: %s\n' "$*"; status=1; }
same() { [ "$2" == "$3" ] || fail "$1:"$'\n'"$2"$'\nnot\n'"$3"; }
# A program's output is compared as a file, byte for byte: $(...) would drop the line end of
# its last line.
converts() {  # NAME PROGRAM... : the example listing gives the example's output, with status 0
  local name=$1 expected=examples/monitor.hex
  shift
  [[ $name == srecconv* ]] && expected=examples/monitor.s19
  "$@" <examples/monitor.lst >"$work/out" || fail "$name: exit status $?"
  cmp "$work/out" "$expected" || fail "$name: not $expected"
}

deb=hexconv_${version}_$(dpkg --print-architecture).deb
win64=hexconv-$version-win64.zip
win32=hexconv-$version-win32.zip
tarball=hexconv-$version.tar.gz
same "files in dist" "$(ls "$dist" | LC_ALL=C sort)" "$(printf '%s\n' SHA256SUMS "$win32" "$win64" "$deb" \
  "$tarball" | LC_ALL=C sort)"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"
same "files in SHA256SUMS" "$(awk '{print $2}' "$dist/SHA256SUMS" | sort)" \
  "$(printf '%s\n' "$win32" "$win64" "$deb" "$tarball" | sort)"

check_deb() {
  local deb=$dist/$1 root=$work/deb
  lintian --fail-on error,warning "$deb" || fail "lintian on $1"
  same "files in $1" "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)" \
"./usr/bin/ihexconv
./usr/bin/srecconv
./usr/share/doc/hexconv/changelog.gz
./usr/share/doc/hexconv/copyright
./usr/share/man/man1/ihexconv.1.gz
./usr/share/man/man1/srecconv.1.gz"
  [[ $(dpkg-deb -f "$deb" Depends) == libc6\ \(\>=* ]] ||
    fail "$1 Depends: '$(dpkg-deb -f "$deb" Depends)', not libc6 from dpkg-shlibdeps"
  [ -z "$maintainer" ] || same "$1 Maintainer" "$(dpkg-deb -f "$deb" Maintainer)" "$maintainer"
  dpkg-deb -x "$deb" "$root"
  converts "ihexconv from $1" "$root/usr/bin/ihexconv"
  converts "srecconv from $1" "$root/usr/bin/srecconv"
  bash tests/no_heap.sh "$root/usr/bin/ihexconv" "$root/usr/bin/srecconv" ||
    fail "the programs from $1 allocate"
}

# A 32-bit .exe has the PE machine 014c, a 64-bit one 8664.
pe_machine() {
  local offset
  offset=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  od -An -tx2 -j$((offset + 4)) -N2 "$1" | tr -d ' '
}

check_zip() {
  local zip=$dist/$1 machine=$2 wine=$3 root=$work/${1%.zip} file
  same "files in $1" "$(unzip -Z1 "$zip" | sort)" \
"LICENSE.txt
README.txt
ihexconv.exe
ihexconv.txt
srecconv.exe
srecconv.txt"
  unzip -q "$zip" -d "$root"
  for file in "$root"/*.txt; do
    # Every line ends with CR LF, and no backspace is left from bold or underline.
    if grep -q $'[^\r]$\|^$\|\b' "$file"; then fail "$1: $(basename "$file") is not plain CR LF text"; fi
  done
  grep -q "$version" "$root/README.txt" || fail "$1: README.txt does not name version $version"
  for file in ihexconv srecconv; do
    same "$1: $file.exe machine" "$(pe_machine "$root/$file.exe")" "$machine"
    # Only what every Windows has: the programs must run from the folder they are unpacked in.
    same "$1: $file.exe DLLs" "$(objdump -p "$root/$file.exe" | awk '/DLL Name/ {print $3}' |
      sort)" $'KERNEL32.dll\nmsvcrt.dll'
  done
  # A Wine whose new prefix is still being set up may start nothing and say nothing, so the
  # prefix is made first, and its server has ended before the folder goes.
  export WINEDEBUG=-all WINEPREFIX=$work/wine-$machine
  "$wine" wineboot --init >/dev/null 2>&1
  "$(dirname "$wine")/wineserver" -w
  converts "ihexconv.exe from $1" "$wine" "$root/ihexconv.exe"
  converts "srecconv.exe from $1" "$wine" "$root/srecconv.exe"
  "$(dirname "$wine")/wineserver" -w
}

# The README's first command, run where the tarball is unpacked, prints what the README says.
check_tarball() {
  local top=$work/src/hexconv-$version command expected got
  mkdir "$work/src"
  tar -xzf "$dist/$1" -C "$work/src"
  same "top folders in $1" "$(ls "$work/src")" "hexconv-$version"
  if [ -e .git ]; then
    same "files in $1" "$(cd "$top" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)" \
      "$(git ls-files | LC_ALL=C sort)"
  fi
  command=$(grep -m1 '^bash scripts/install-deps.sh build && cmake --preset release' \
    "$top/README.md")
  expected=$(awk '/^which prints/ {found = 1; next}
                  found && /^```/ {if (inside) exit; inside = 1; next}
                  inside {print}' "$top/README.md")
  [ -n "$command" ] && [ -n "$expected" ] || fail "$1: no first command in README.md"
  got=$(cd "$top" && bash -c "$command" 2>&1 | tr -d '\r' | tail -n "$(echo "$expected" | wc -l)")
  same "the README's first command in $1" "$got" "$expected"
}

# Debian's 32-bit loader is the wine that dpkg -L wine32 lists; it is not on the PATH.
wine32=no-wine32
for file in $(dpkg -L wine32 2>/dev/null | grep '/wine$'); do
  [ -f "$file" ] && [ -x "$file" ] && wine32=$file
done
check_deb "$deb"
check_zip "$win64" 8664 "$(command -v wine64 || echo /usr/lib/wine/wine64)"
check_zip "$win32" 014c "$wine32"
check_tarball "$tarball"
[ $status -eq 0 ] && echo "release $version in $dist: all artifacts check out"
exit $status
