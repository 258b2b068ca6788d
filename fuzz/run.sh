#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz target with clang and libFuzzer, replays the seed corpus, then fuzzes for
# SECONDS (default 60). New inputs gather in build-fuzz/corpus; a crash leaves its input in
# build-fuzz/ to replay with: build-fuzz/listing_fuzzer build-fuzz/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
fuzzer=build-fuzz/listing_fuzzer
mkdir -p build-fuzz/corpus
"$fuzzer" -runs=0 fuzz/corpus
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix=build-fuzz/ build-fuzz/corpus fuzz/corpus
# The whole-block path against the byte-by-byte reader, from the same seeds.
"build-fuzz/both_paths_fuzzer" -runs=0 fuzz/corpus
mkdir -p build-fuzz/both-paths-corpus
"build-fuzz/both_paths_fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix=build-fuzz/ build-fuzz/both-paths-corpus fuzz/corpus
# lstcheck: its findings and map, read in pieces, against the converters' own reading.
"build-fuzz/lstcheck_fuzzer" -runs=0 fuzz/lstcheck_corpus
mkdir -p build-fuzz/lstcheck-corpus
"build-fuzz/lstcheck_fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix=build-fuzz/ build-fuzz/lstcheck-corpus fuzz/lstcheck_corpus
