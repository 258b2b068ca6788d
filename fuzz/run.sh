#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzzers with clang and libFuzzer; for each, fuzz/NAME_fuzzer.cc, replays its seed
# corpus (fuzz/corpus/NAME: the inputs of each have a header of their own), then fuzzes for
# SECONDS (default 60). New inputs gather in build-fuzz/NAME-corpus; a crash leaves its input
# in build-fuzz/ to replay with: build-fuzz/NAME_fuzzer build-fuzz/crash-...
#   listing: every converter's output, and its runs with a fault, checked against its rules;
#   both_paths: the whole-block path against the line-by-line one;
#   lstcheck: its findings and map, read in pieces, against the converters' own reading;
#   hexlist: its listing and its one error line, read in pieces, and the round trip back;
#   romimage: its images and exit status, read in pieces, against a plain model of the rules.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
for source in fuzz/*_fuzzer.cc; do
  name=$(basename "$source" _fuzzer.cc)
  fuzzer=build-fuzz/${name}_fuzzer
  "$fuzzer" -runs=0 "fuzz/corpus/$name"
  mkdir -p "build-fuzz/$name-corpus"
  "$fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ "build-fuzz/$name-corpus" "fuzz/corpus/$name"
done
