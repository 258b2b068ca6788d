#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures ihexconv and srecconv against the floor of their stream pattern (reads of 128
# bytes, writes of 128 bytes; all reads first, and also in step with the writes as the
# programs make them) and against objcopy and srec_cat, and counts the user-space
# instructions per listing byte. Needs hyperfine, valgrind, srecord and binutils.
# Usage: bench/run.sh [ROUNDS] [portable]   (default 5; each round times every command 10
# times, so that a slow spell of a shared machine falls on all of them alike; "portable"
# measures the programs built with HEXCONV_SIMD=OFF)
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
cc -O2 -static -o "$work/floor" bench/floor.c

python3 bench/make_inputs.py "$work"
ihex=$build/ihexconv
srec=$build/srecconv
for name in empty image image16; do
  $ihex <"$work/$name.lst" >"$work/$name.hex"
  $srec <"$work/$name.lst" >"$work/$name.s19"
done
size() { stat -c %s "$1"; }

commands=()
names=()
add() { names+=("$1"); commands+=("$2"); }
for name in empty image image16; do
  add "floor-hex:$name" "$work/floor $(size "$work/$name.hex") <$work/$name.lst >$work/out"
  add "floor-s19:$name" "$work/floor $(size "$work/$name.s19") <$work/$name.lst >$work/out"
  add "instep-hex:$name" \
    "$work/floor $(size "$work/$name.hex") $(size "$work/$name.lst") <$work/$name.lst >$work/out"
  add "instep-s19:$name" \
    "$work/floor $(size "$work/$name.s19") $(size "$work/$name.lst") <$work/$name.lst >$work/out"
  add "ihexconv:$name" "$ihex <$work/$name.lst >$work/out"
  add "srecconv:$name" "$srec <$work/$name.lst >$work/out"
done
for name in image image16; do
  add "objcopy-ihex:$name" "objcopy -I binary -O ihex $work/$name.bin $work/out"
  add "objcopy-s19:$name" "objcopy -I binary -O srec $work/$name.bin $work/out"
  add "srec_cat-ihex:$name" \
    "srec_cat $work/$name.bin -binary -o $work/out -Intel -Output_Block_Size 32 -CRLF"
  add "srec_cat-s19:$name" \
    "srec_cat $work/$name.bin -binary -o $work/out -Motorola -Output_Block_Size 32 -CRLF"
done

args=()
for i in "${!commands[@]}"; do args+=(--command-name "${names[$i]}" "${commands[$i]}"); done
rm -f "$work"/times-*.json
for round in $(seq "$rounds"); do
  echo "timing: round $round of $rounds" >&2
  hyperfine --warmup 2 --runs 10 --style none --export-json "$work/times-$round.json" \
    "${args[@]}" >/dev/null 2>"$work/hyperfine.log"
done

# Instructions and heap allocations: valgrind counts both exactly.
for program in ihexconv srecconv; do
  for name in empty image16; do
    valgrind --tool=callgrind --callgrind-out-file=/dev/null \
      "$build/$program" <"$work/$name.lst" >"$work/out" 2>"$work/$program.$name.callgrind"
    valgrind "$build/$program" <"$work/$name.lst" >"$work/out" \
      2>"$work/$program.$name.memcheck"
  done
done

python3 bench/report.py "$work"
