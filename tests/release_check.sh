#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks what scripts/release.sh wrote into DIST: the checksums, the Debian package (lintian,
# its files and their modes, its Depends, its changelog, its pages, the programs in it and
# their hardening), each Windows .zip (its files in order, text that Notepad shows, pages for
# Windows, stripped programs for the right CPU with a version resource and the release's time
# stamp, which run under Wine, no owner and fixed modes), and the source tarball (its files,
# their modes and the release's time stamp), which must build with the README's first command
# in an empty folder into hardened programs, and from which release.sh, under umask 077 and
# with no time stamp given, must make the same packages byte for byte. Every program of the
# release runs on the examples as tests/example_runs.txt says, from the package and from both
# .zip files.
# Usage: release_check.sh DIST [MAINTAINER]
#   The release's time stamp is SOURCE_DATE_EPOCH when it is set, as for release.sh, else the
#   time of the last commit.
set -u -o pipefail
dist=$(cd "$1" && pwd)
maintainer=${2:-}
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(hexconv VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
# The programs, as the build of the Debian package that release.sh made lists them.
if [ ! -f build-deb/programs.txt ]; then
  echo "release_check.sh: no build-deb/programs.txt: run scripts/release.sh first" >&2
  exit 2
fi
programs=$(tr '\n' ' ' < build-deb/programs.txt)
news_date=$(sed -n 's/^## [0-9.]* (\([0-9-]*\))$/\1/p' NEWS.md | head -n 1)
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { printf 'FAIL: %s\n' "$*"; status=1; }
same() { [ "$2" == "$3" ] || fail "$1:"$'\n'"$2"$'\nnot\n'"$3"; }
# Each program's runs on the examples, as tests/example_runs.txt gives them. A program's output
# is compared as a file, byte for byte: $(...) would drop the line end of its last line.
runs_examples() {  # NAME FOLDER SUFFIX [RUNNER...] : FOLDER/PROGRAM SUFFIX is each program
  local name=$1 folder=$2 suffix=$3 program run word input expected
  local -a arguments
  shift 3
  for program in $programs; do
    grep -q "^$program\b" tests/example_runs.txt ||
      fail "$program from $name: no run in tests/example_runs.txt"
    while read -r run; do
      input=/dev/null expected=/dev/null arguments=()
      for word in ${run#"$program"}; do
        case $word in
          \<*) input=${word#<} ;;
          \>*) expected=${word#>} ;;
          *) arguments+=("$word") ;;
        esac
      done
      "$@" "$folder/$program$suffix" "${arguments[@]}" <"$input" >"$work/out" 2>"$work/err" ||
        fail "$run, $program from $name: exit status $?: $(cat "$work/err")"
      [ ! -s "$work/err" ] || fail "$run, $program from $name: on standard error: $(cat "$work/err")"
      cmp -s "$work/out" "$expected" ||
        fail "$run, $program from $name: standard output is not $expected: $(head -c 300 "$work/out")"
    done < <(grep "^$program\b" tests/example_runs.txt)
  done
}
# lstcheck finds a remark after a byte, in a file named as the user types it.
checks() {  # NAME PROGRAM...
  local name=$1 got
  shift
  printf ':0100\r\n3F ; byte\r\n' >"$work/slip.lst"
  got=$(cd "$work" && "$@" slip.lst 2>&1)
  [ $? -eq 1 ] || fail "$name on a slip: exit status not 1"
  got=${got//$'\r'/}  # the Windows program ends its lines with CR LF
  [[ $got == "slip.lst:2: warning: '3F ; byte' gives the byte BE, not 3F"*"[data-text]" ]] ||
    fail "$name on a slip: $got"
}
# romimage makes the example listing into the even and the odd bytes of its first 118 hex.
images() {  # NAME PROGRAM...
  local name=$1 got
  shift
  cp examples/monitor.lst "$work/monitor.lst"
  got=$(cd "$work" && "$@" -v --base 0 --size 0x118 --lanes 2 -o m.bin monitor.lst 2>&1 | tr -d '\r')
  same "$name on the example" "$got" $'m.0.bin: 0000-0116 lane 0 sum 8043\nm.1.bin: 0001-0117 lane 1 sum 8259'
  same "$name: the odd bytes" "$(od -An -tx1 -N6 "$work/m.1.bin" | tr -s ' ')" " 31 ff 00 ff ff ff"
}
# hexlist finds a wrong checksum (its runs on the examples are in tests/example_runs.txt).
reads_strictly() {  # NAME PROGRAM...
  local name=$1 got
  shift
  printf ':0300300002337A1F\r\n' >"$work/bad.hex"
  got=$(cd "$work" && "$@" bad.hex 2>&1)
  [ $? -eq 1 ] || fail "$name on a wrong checksum: exit status not 1"
  got=${got//$'\r'/}  # the Windows program ends its lines with CR LF
  same "$name on a wrong checksum" "$got" \
    "bad.hex:1: error: wrong checksum: the record has 1F, its bytes give 1E"
}
# hexcmp finds the bit that flipped in a dump of the example's first bytes.
compares() {  # NAME PROGRAM...
  local name=$1 got
  shift
  cp examples/monitor.hex "$work/monitor.hex"
  printf '\xf3\x31\x00\xff\xc3\x00\x03' >"$work/chip.bin"
  got=$(cd "$work" && "$@" monitor.hex --binary 0 chip.bin 2>&1)
  [ $? -eq 1 ] || fail "$name on a flipped bit: exit status not 1"
  got=${got//$'\r'/}  # the Windows program ends its lines with CR LF
  same "$name on a flipped bit" "$(head -n 1 <<<"$got")" \
    "0006: 01 03, xor 02, bits 1->0 00, 0->1 02"
}
# Debian's checksec: full RELRO, a stack canary, NX and PIE.
hardened() {  # NAME PROGRAM
  local got
  got=$(checksec --output=csv --file="$2" | cut -d, -f1-4)
  same "$1 (checksec)" "$got" "Full RELRO,Canary found,NX enabled,PIE enabled"
}
# A rendered page names only its own system's keys and commands, and the other programs' pages
# (it says what is wrong).
page_for() {  # TEXT SYSTEM NAME PROGRAM...
  local problems
  problems=$(bash tests/page_text_check.sh "$@") || { echo "$problems"; status=1; }
}
# Directories and programs 0755, other files 0644, all owned by root.
deb_modes() {  # DEB
  local wrong
  wrong=$(dpkg-deb -c "$1" | awk '{want = "-rw-r--r--"}
    $1 ~ /^d/ {want = "drwxr-xr-x"}
    $6 ~ /^\.\/usr\/bin\/./ {want = "-rwxr-xr-x"}
    $1 != want || $2 != "root/root" {print}')
  [ -z "$wrong" ] || fail "modes in $(basename "$1"):"$'\n'"$wrong"
}

deb=hexconv_${version}_$(dpkg --print-architecture).deb
win64=hexconv-$version-win64.zip
win32=hexconv-$version-win32.zip
# A release made with HEXCONV_DIRTY=1 names its tarball so, and is checked all the same.
source_name=hexconv-$version
if [ -e "$dist/hexconv-$version-dirty.tar.gz" ]; then
  source_name=hexconv-$version-dirty
  echo "release_check.sh: $source_name.tar.gz: a release of changes that are not committed"
fi
tarball=$source_name.tar.gz
same "files in dist" "$(ls "$dist" | LC_ALL=C sort)" "$(printf '%s\n' SHA256SUMS "$win32" "$win64" "$deb" \
  "$tarball" | LC_ALL=C sort)"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"
# In one order, the bytes' order of their names, whatever the locale of the release's maker.
same "files in SHA256SUMS, in order" "$(awk '{print $2}' "$dist/SHA256SUMS")" \
  "$(printf '%s\n' "$win32" "$win64" "$deb" "$tarball" | LC_ALL=C sort)"

check_deb() {
  local deb=$dist/$1 root=$work/deb
  local program doc=./usr/share/doc/hexconv signers
  lintian --fail-on error,warning "$deb" || fail "lintian on $1"
  same "files in $1" "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)" \
    "$( (for program in $programs; do
      echo "./usr/bin/$program"
      echo "./usr/share/man/man1/$program.1.gz"
    done
    printf '%s\n' $doc/changelog.gz $doc/copyright $doc/README.md.gz \
      $doc/examples/monitor.{hex,lst,s19}) | sort)"
  deb_modes "$deb"
  [[ $(dpkg-deb -f "$deb" Depends) == libc6\ \(\>=* ]] ||
    fail "$1 Depends: '$(dpkg-deb -f "$deb" Depends)', not libc6 from dpkg-shlibdeps"
  same "$1 Suggests" "$(dpkg-deb -f "$deb" Suggests)" dos2unix
  [ -z "$maintainer" ] || same "$1 Maintainer" "$(dpkg-deb -f "$deb" Maintainer)" "$maintainer"
  dpkg-deb -x "$deb" "$root"
  # Every entry is signed by the package's maintainer, unless NEWS.md names its signer.
  signers=$(zcat "$root/$doc/changelog.gz" | sed -n 's/^ -- \(.*\)  [A-Z][a-z][a-z], .*/\1/p')
  same "$1: who signed the changelog's entries" "$signers" \
    "$(bash tests/news_signers.sh NEWS.md "$(dpkg-deb -f "$deb" Maintainer)")"
  for program in $programs; do
    hardened "$program from $1" "$root/usr/bin/$program"
    zcat "$root/usr/share/man/man1/$program.1.gz" >"$work/page.1"
    same "$1: $program.1 footer" "$(grep '^\.TH' "$work/page.1" | cut -d' ' -f4-5)" \
      "$news_date \"hexconv"
    # As man shows the page on a terminal.
    groff -man -t -Tascii -P-cbou "$work/page.1" >"$work/page.txt"
    page_for "$work/page.txt" unix "$program.1 in $1" $programs
  done
  runs_examples "$1" "$root/usr/bin" ""
  checks "lstcheck from $1" "$root/usr/bin/lstcheck"
  images "romimage from $1" "$root/usr/bin/romimage"
  reads_strictly "hexlist from $1" "$root/usr/bin/hexlist"
  compares "hexcmp from $1" "$root/usr/bin/hexcmp"
  bash tests/no_heap.sh "$root/usr/bin/ihexconv" "$root/usr/bin/srecconv" ||
    fail "the programs from $1 allocate"
}

# A 32-bit .exe has the PE machine 014c, a 64-bit one 8664, at 4 in its COFF header; the time
# stamp is at 8.
pe_machine() {
  local offset
  offset=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  od -An -tx2 -j$((offset + 4)) -N2 "$1" | tr -d ' '
}
pe_time() {
  local offset
  offset=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  od -An -tu4 -j$((offset + 8)) -N4 "$1" | tr -d ' '
}
# A stripped .exe has no symbol table (the count at 16) and no debugging sections.
pe_stripped() {
  local offset
  offset=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  [ "$(od -An -tu4 -j$((offset + 16)) -N4 "$1" | tr -d ' ')" = 0 ] &&
    ! objdump -h "$1" | grep -q ' \.debug'
}
# The version resource as "name=value" lines: the fixed file and product versions, then the
# strings of its table.
version_resource() {
  wrestool --raw -x -t 16 "$1" | python3 -c '
import struct, sys
data = sys.stdin.buffer.read()
fixed = data.find(struct.pack("<I", 0xFEEF04BD))
if fixed < 0:
    sys.exit("no version resource")
ms, ls, pms, pls = struct.unpack_from("<4I", data, fixed + 8)
print("FILEVERSION=%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF))
print("PRODUCTVERSION=%d.%d.%d.%d" % (pms >> 16, pms & 0xFFFF, pls >> 16, pls & 0xFFFF))
for name in ("FileDescription", "FileVersion", "ProductName", "ProductVersion",
             "LegalCopyright", "OriginalFilename"):
    key = data.find(name.encode("utf-16-le") + b"\0\0")
    start = key + 2 * len(name) + 2
    start += -start % 4  # the value starts on a 32-bit boundary
    end = data.find(b"\0\0", start)
    end += (end - start) % 2
    print("%s=%s" % (name, data[start:end].decode("utf-16-le") if key >= 0 else "(none)"))
'
}

check_zip() {
  local zip=$dist/$1 machine=$2 wine=$3 root=$work/${1%.zip} file resource
  # In the order of their names, whatever the order in which the file system listed them.
  same "files in $1, in order" "$(unzip -Z1 "$zip")" "$( (printf '%s\n' LICENSE.txt README.txt \
    monitor.lst monitor.hex monitor.s19
    for file in $programs; do printf '%s\n' "$file.exe" "$file.txt"; done) | LC_ALL=C sort)"
  # No owner (whose ids are the builder's) nor any other extra field, the programs 0755 and
  # all else 0644.
  same "$1: modes and extra fields" "$(python3 - "$zip" <<'PY'
import sys, zipfile
for entry in zipfile.ZipFile(sys.argv[1]).infolist():
    print(entry.filename, oct(entry.external_attr >> 16), entry.extra.hex() or "none")
PY
)" "$(unzip -Z1 "$zip" | awk '{print $0, /\.exe$/ ? "0o100755" : "0o100644", "none"}')"
  unzip -q "$zip" -d "$root"
  for file in monitor.lst monitor.hex monitor.s19; do
    cmp -s "$root/$file" "examples/$file" || fail "$1: $file is not examples/$file"
  done
  for file in "$root"/*.txt; do
    # Every line ends with CR LF, and no backspace is left from bold or underline.
    if grep -q $'[^\r]$\|^$\|\b' "$file"; then fail "$1: $(basename "$file") is not plain CR LF text"; fi
    # No line that Notepad would wrap.
    if tr -d '\r' <"$file" | expand | grep -q '.\{81\}'; then
      fail "$1: $(basename "$file") has lines over 80 columns"
    fi
  done
  grep -q "$version" "$root/README.txt" || fail "$1: README.txt does not name version $version"
  # Its table of programs, one a line, each description starting in one column.
  same "$1: README.txt's table" "$(tr -d '\r' <"$root/README.txt" |
    awk '/^  [a-z0-9]+\.exe  +[a-z]/ {match($0, /\.exe +/); print $1, RSTART + RLENGTH}' |
    awk 'NR == 1 {first = $2} {print $1, $2 == first ? "in line" : "out of line"}')" \
    "$(for file in $programs; do echo "$file.exe in line"; done)"
  for file in $programs; do
    page_for "$root/$file.txt" windows "$file.txt in $1" $programs
    grep -q "hexconv $version  *$news_date" "$root/$file.txt" ||
      fail "$1: $file.txt does not end with version $version and date $news_date"
    same "$1: $file.exe machine" "$(pe_machine "$root/$file.exe")" "$machine"
    [ -z "$epoch" ] || same "$1: $file.exe time stamp" "$(pe_time "$root/$file.exe")" "$epoch"
    pe_stripped "$root/$file.exe" || fail "$1: $file.exe is not stripped"
    resource=$(version_resource "$root/$file.exe" 2>&1)
    same "$1: $file.exe version resource" "$(grep -v -e '^FileDescription=' \
      -e '^LegalCopyright=' <<<"$resource")" "FILEVERSION=$version.0
PRODUCTVERSION=$version.0
FileVersion=$version
ProductName=hexconv
ProductVersion=$version
OriginalFilename=$file.exe"
    grep -q '^FileDescription=..........' <<<"$resource" ||
      fail "$1: $file.exe has no description: $resource"
    grep -q '^LegalCopyright=Copyright (c) .*MIT' <<<"$resource" ||
      fail "$1: $file.exe names no copyright and license: $resource"
    # Only what every Windows has: the programs must run from the folder they are unpacked in.
    same "$1: $file.exe DLLs" "$(objdump -p "$root/$file.exe" | awk '/DLL Name/ {print $3}' |
      sort)" $'KERNEL32.dll\nmsvcrt.dll'
  done
  # A Wine whose new prefix is still being set up may start nothing and say nothing, so the
  # prefix is made first, and its server has ended before the folder goes.
  export WINEDEBUG=-all WINEPREFIX=$work/wine-$machine
  "$wine" wineboot --init >/dev/null 2>&1
  "$(dirname "$wine")/wineserver" -w
  runs_examples "$1" "$root" .exe "$wine"
  # A help or a text names a page as the file beside the program, never as NAME(1).
  for file in $programs; do
    "$wine" "$root/$file.exe" --help >"$work/help" 2>&1
    if grep -qE '[a-z][a-z0-9_]*\([1-8]\)' "$work/help"; then
      fail "$1: $file.exe --help names a page as on Unix: $(grep -E '\([1-8]\)' "$work/help")"
    fi
  done
  if grep -qE '[a-z][a-z0-9_]*\([1-8]\)' "$root/README.txt"; then
    fail "$1: README.txt names a page as on Unix"
  fi
  checks "lstcheck.exe from $1" "$wine" "$root/lstcheck.exe"
  images "romimage.exe from $1" "$wine" "$root/romimage.exe"
  reads_strictly "hexlist.exe from $1" "$wine" "$root/hexlist.exe"
  compares "hexcmp.exe from $1" "$wine" "$root/hexcmp.exe"
  "$(dirname "$wine")/wineserver" -w
}

# The README's first command, run where the tarball is unpacked, prints what the README says.
check_tarball() {
  local top=$work/src/$source_name command expected got
  mkdir "$work/src"
  tar -xzf "$dist/$1" -C "$work/src"
  same "top folders in $1" "$(ls "$work/src")" "$source_name"
  # The tracked files, and the release's time stamp for a release made from the tarball.
  if [ -e .git ]; then
    same "files in $1" "$(cd "$top" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)" \
      "$( (git ls-files; echo SOURCE_DATE_EPOCH) | LC_ALL=C sort)"
  fi
  [ -z "$epoch" ] || same "$1: SOURCE_DATE_EPOCH" "$(cat "$top/SOURCE_DATE_EPOCH")" "$epoch"
  # Folders and programs 0755, all else 0644, whatever the umask of the release's maker.
  same "$1: modes" "$(tar -tvzf "$dist/$1" | awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x)$/')" ""
  command=$(grep -m1 '^bash scripts/install-deps.sh build && cmake --preset release' \
    "$top/README.md")
  expected=$(awk '/^which prints/ {found = 1; next}
                  found && /^```/ {if (inside) exit; inside = 1; next}
                  inside {print}' "$top/README.md")
  [ -n "$command" ] && [ -n "$expected" ] || fail "$1: no first command in README.md"
  got=$(cd "$top" && bash -c "$command" 2>&1 | tr -d '\r' | tail -n "$(echo "$expected" | wc -l)")
  same "the README's first command in $1" "$got" "$expected"
  for program in $programs; do
    hardened "$program of the release preset from $1" "$top/build-release/$program"
  done
}

# release.sh in the unpacked tarball, which has no git, under umask 077, at another path and
# with no time stamp given, makes the three packages again, the same bytes as those in DIST,
# and their SHA256SUMS.
check_tarball_release() {
  local top=$work/src/$source_name file
  # With no SOURCE_DATE_EPOCH given: the tarball's own is the default.
  (cd "$top" && umask 077 && unset SOURCE_DATE_EPOCH &&
    HEXCONV_MAINTAINER=$(dpkg-deb -f "$dist/$deb" Maintainer) \
      bash scripts/release.sh >"$work/release.log" 2>&1) ||
    fail "release.sh in the unpacked $1:"$'\n'"$(cat "$work/release.log")"
  same "files in dist from $1" "$(ls "$top/dist" 2>&1 | LC_ALL=C sort)" \
    "$(printf '%s\n' SHA256SUMS "$win32" "$win64" "$deb" | LC_ALL=C sort)"
  (cd "$top/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS in dist from $1"
  [ ! -f "$top/dist/$deb" ] || deb_modes "$top/dist/$deb"
  for file in "$deb" "$win64" "$win32"; do
    cmp -s "$top/dist/$file" "$dist/$file" ||
      fail "$file from $1 under umask 077 is not the same bytes as $dist/$file"
  done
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
check_tarball_release "$tarball"
[ $status -eq 0 ] && echo "release $version in $dist: all artifacts check out"
exit $status
