#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang and libFuzzer; for each, replays its seed corpus (the
# inputs of the two have headers of their own: fuzz/corpus/listing, fuzz/corpus/both_paths),
# then fuzzes for SECONDS (default 60). New inputs gather in build-fuzz/; a crash leaves its
# input there to replay with: build-fuzz/listing_fuzzer build-fuzz/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
fuzzer=build-fuzz/listing_fuzzer
mkdir -p build-fuzz/corpus
"$fuzzer" -runs=0 fuzz/corpus/listing
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix=build-fuzz/ build-fuzz/corpus fuzz/corpus/listing
# The whole-block path against the line-by-line one.
"build-fuzz/both_paths_fuzzer" -runs=0 fuzz/corpus/both_paths
mkdir -p build-fuzz/both-paths-corpus
"build-fuzz/both_paths_fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix=build-fuzz/ build-fuzz/both-paths-corpus fuzz/corpus/both_paths
# lstcheck: its findings and map, read in pieces, against the converters' own reading.
"build-fuzz/lstcheck_fuzzer" -runs=0 fuzz/corpus/lstcheck
mkdir -p build-fuzz/lstcheck-corpus
"build-fuzz/lstcheck_fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix=build-fuzz/ build-fuzz/lstcheck-corpus fuzz/corpus/lstcheck
# romimage: its images and exit status against a plain model's.
"build-fuzz/romimage_fuzzer" -runs=0 fuzz/corpus/romimage
mkdir -p build-fuzz/romimage-corpus
"build-fuzz/romimage_fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix=build-fuzz/ build-fuzz/romimage-corpus fuzz/corpus/romimage
