#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures ihexconv and srecconv against the floor of their stream pattern (reads of 128
# bytes, writes of 128 bytes; all reads first, and also in step with the writes as the
# programs make them) and against objcopy and srec_cat, and counts the user-space
# instructions per listing byte; lstcheck and romimage against ihexconv on the 4 MiB
# listing, and hexlist reading that listing's hex files back against the converter that
# writes each; hexcmp against cmp -l and srec_cmp, and its memory. Needs valgrind, srecord
# and binutils.
# Usage: bench/run.sh [ROUNDS] [portable]   (ROUNDS, default 5: every command on the 4 MiB
# listing is timed 10 * ROUNDS times, on the 262 KB listing twice and on the empty one eight
# times as often, since their runs are short and vary more; each one run at a time in turn
# with all the others (bench/timer.c), so that a slow spell of a shared machine falls on all
# of them alike; "portable" measures the programs built with HEXCONV_SIMD=OFF)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
build=build-release
simd=ON
if [ "${2:-}" = portable ]; then build=build-release-portable; simd=OFF; fi
work=$build/bench
mkdir -p "$work"

cmake --preset release -B "$build" -DHEXCONV_SIMD=$simd >/dev/null
cmake --build "$build" -j 4 >/dev/null
# The floor is linked like the programs, so that both pay the same start-up.
cc -O2 -static -o "$work/floor.linked" bench/floor.c
cc -O2 -o "$work/timer" bench/timer.c
# Each command runs a fresh copy of its own, written in one go as an install writes it. The
# kernel starts a program from a file that the linker wrote in pieces more slowly, by how much
# depends on the file. And a program that runs more often than the others finds more of
# itself in the processor's caches: one floor for four commands would run four times as often
# as each program, and so each command's floor is a copy of its own.
for floor in floor-hex floor-s19 instep-hex instep-s19; do
  cp "$work/floor.linked" "$work/$floor"
done
cp "$build/ihexconv" "$build/srecconv" "$build/lstcheck" "$build/romimage" "$build/hexlist" \
  "$build/hexcmp" "$work/"

python3 bench/make_inputs.py "$work"
ihex=$work/ihexconv
srec=$work/srecconv
for name in empty image image16; do
  $ihex <"$work/$name.lst" >"$work/$name.hex"
  $srec <"$work/$name.lst" >"$work/$name.s19"
done
size() { stat -c %s "$1"; }

# Each command: a name, its standard input, its standard output, then the program and its
# arguments, which the timer runs with no shell.
args=()
add() { args+=("$@" ";"); }
rm -f "$work"/times-*.json
echo "timing: $((10 * rounds)) rounds on 4 MiB, more on the others, each command once a round" >&2
# Each listing's commands are timed as a group of their own: a run on the 4 MiB listing slows
# the command after it, and within a group every command follows one of the same size.
for group in empty:8 image:2 image16:1; do
  name=${group%:*}
  in=$work/$name.lst
  args=()
  add "floor-hex:$name" "$in" "$work/out" "$work/floor-hex" "$(size "$work/$name.hex")"
  add "floor-s19:$name" "$in" "$work/out" "$work/floor-s19" "$(size "$work/$name.s19")"
  add "instep-hex:$name" "$in" "$work/out" "$work/instep-hex" "$(size "$work/$name.hex")" \
    "$(size "$in")"
  add "instep-s19:$name" "$in" "$work/out" "$work/instep-s19" "$(size "$work/$name.s19")" \
    "$(size "$in")"
  add "ihexconv:$name" "$in" "$work/out" "$ihex"
  add "srecconv:$name" "$in" "$work/out" "$srec"
  "$work/timer" $((10 * rounds * ${group#*:})) 2 "$work/times-$name.json" "${args[@]}"
done
# lstcheck checks the 4 MiB listing against ihexconv's run of it, in a group of their own. The
# listing fills memory 16 times over with the same bytes, which lstcheck leaves unsaid.
args=()
add "pair-ihexconv:image16" "$work/image16.lst" "$work/out" "$ihex"
add "lstcheck:image16" "$work/image16.lst" "$work/out" "$work/lstcheck"
# romimage makes the same listing into its image, the later byte of each address kept.
add "romimage:image16" "$work/image16.lst" "$work/out" "$work/romimage" --overlap=last
# The same with three checksums worked on the image and a CRC-32 in the -v line, which must
# cost nothing that shows.
add "romimage-checksums:image16" "$work/image16.lst" "$work/out" "$work/romimage" --overlap=last \
  --checksum crc32@FFFC,le,0000-FFFB --checksum crc16-xmodem@FFFA,be,0000-FFF9 \
  --checksum sum8@0000,to=00 -v --sum crc32
"$work/timer" $((10 * rounds)) 2 "$work/times-lstcheck.json" "${args[@]}"
# hexlist reads the 4 MiB listing's hex files back into it, each against the converter's run
# that writes that file from the listing.
args=()
add "pair-ihexconv-hexlist:image16" "$work/image16.lst" "$work/out" "$ihex"
add "hexlist-hex:image16" "$work/image16.hex" "$work/out" "$work/hexlist"
add "pair-srecconv-hexlist:image16" "$work/image16.lst" "$work/out" "$srec"
add "hexlist-s19:image16" "$work/image16.s19" "$work/out" "$work/hexlist"
"$work/timer" $((10 * rounds)) 2 "$work/times-hexlist.json" "${args[@]}"

# hexcmp against cmp -l on two 16 MiB binaries that differ in 1% of their bytes (cmp writes
# its list as fast as a file takes it; to /dev/null it would write nothing at all), and against
# srec_cmp on two Intel HEX files of 1 MiB of data each; and the most memory that each run
# of hexcmp holds.
python3 bench/make_hexcmp_inputs.py "$work"
args=()
add "cmp-l:cmp16" /dev/null "$work/out" status=1 "$(command -v cmp)" -l "$work/cmp16a.bin" \
  "$work/cmp16b.bin"
add "hexcmp-list:cmp16" /dev/null "$work/out" status=1 "$work/hexcmp" --list --binary 0 \
  "$work/cmp16a.bin" "$work/cmp16b.bin"
add "srec_cmp:cmp1" /dev/null "$work/out" status=2 "$(command -v srec_cmp)" "$work/cmp1a.hex" \
  -intel "$work/cmp1b.hex" -intel
add "hexcmp-hex:cmp1" /dev/null "$work/out" status=1 "$work/hexcmp" "$work/cmp1a.hex" \
  "$work/cmp1b.hex"
"$work/timer" $((4 * rounds)) 2 "$work/times-hexcmp.json" "${args[@]}"
cc -O2 -o "$work/maxrss" bench/maxrss.c
"$work/maxrss" "$work/hexcmp" --list --binary 0 "$work/cmp16a.bin" "$work/cmp16b.bin" \
  >"$work/hexcmp-list.rss"
"$work/maxrss" "$work/hexcmp" "$work/cmp1a.hex" "$work/cmp1b.hex" >"$work/hexcmp-hex.rss"

# The peers in a group of their own, for the same reason: a large srec_cat run slows the
# command after it.
args=()
objcopy=$(command -v objcopy)
srec_cat=$(command -v srec_cat)
for name in image image16; do
  bin=$work/$name.bin
  add "objcopy-ihex:$name" /dev/null /dev/null "$objcopy" -I binary -O ihex "$bin" "$work/out"
  add "objcopy-s19:$name" /dev/null /dev/null "$objcopy" -I binary -O srec "$bin" "$work/out"
  add "srec_cat-ihex:$name" /dev/null /dev/null "$srec_cat" "$bin" -binary -o "$work/out" \
    -Intel -Output_Block_Size 32 -CRLF
  add "srec_cat-s19:$name" /dev/null /dev/null "$srec_cat" "$bin" -binary -o "$work/out" \
    -Motorola -Output_Block_Size 32 -CRLF
done
"$work/timer" $((10 * rounds)) 2 "$work/times-peers.json" "${args[@]}"

# Instructions and heap allocations: valgrind counts both exactly. It sees the allocations of
# a dynamically linked program only, since a static one has its allocator linked in where
# valgrind cannot replace it (and reports none at all); so they are counted on a build that
# links the C library dynamically, as the Debian package does.
shared=$build-shared
cmake --preset release -B "$shared" -DHEXCONV_SIMD=$simd -DHEXCONV_STATIC=OFF >/dev/null
cmake --build "$shared" -j 4 --target ihexconv srecconv >/dev/null
for program in ihexconv srecconv; do
  for name in empty image16; do
    valgrind --tool=callgrind --callgrind-out-file=/dev/null \
      "$build/$program" <"$work/$name.lst" >"$work/out" 2>"$work/$program.$name.callgrind"
    valgrind "$shared/$program" <"$work/$name.lst" >"$work/out" \
      2>"$work/$program.$name.memcheck"
  done
done

python3 bench/report.py "$work"
