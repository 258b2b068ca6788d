#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# clang-tidy (with the project's .clang-tidy) and cppcheck over the programs' own sources,
# and clang-format (with the project's .clang-format) over all the C++ sources.
# Usage: static_analysis.sh BUILD [WINDOWS_BUILD]
#   BUILD: a Linux build folder with compile_commands.json; WINDOWS_BUILD: the mingw-w64
#   build, for the Win32 side of the system seam.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
windows=${2:-}
# The programs' own sources: those of core/, frame/, platform/ and each program's folder, which are
# all the C++ sources but the tests, the test support and the fuzzers.
sources=$(git ls-files '*.cc' ':!:tests/' ':!:fuzz/' | grep -v -E '_test\.cc$|win32_[a-z]+\.cc$')
tidy() {
  clang-tidy --quiet "$@" 2>&1 | { grep -v 'warnings generated' || true; }
  return "${PIPESTATUS[0]}"
}
# clang passes over g++'s flags for optimising across files, which it does not know.
tidy -p "$build" $sources --extra-arg=-Wno-ignored-optimization-argument
cppcheck --enable=warning,style,performance,portability --std=c++20 --language=c++ \
  --error-exitcode=1 --inline-suppr --quiet -I . $sources
count=$(echo $sources | wc -w)
if [ -n "$windows" ]; then
  # clang reads the Win32 side with mingw-w64's own headers.
  cxx=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-win32/include/c++ | head -1)
  tidy -p "$windows" platform/win32_system.cc platform/win32_host.cc --extra-arg=--target=x86_64-w64-mingw32 \
    --extra-arg=-isystem"$cxx" --extra-arg=-isystem"$cxx/x86_64-w64-mingw32" \
    --extra-arg=-Wno-ignored-optimization-argument
  cppcheck --enable=warning,style,performance,portability --std=c++20 --language=c++ \
    --error-exitcode=1 --inline-suppr --quiet -I . -D_WIN32 platform/win32_system.cc \
    platform/win32_host.cc
  count=$((count + 2))
fi
clang-format --dry-run --Werror $(git ls-files '*.cc' '*.h')
echo "clang-tidy and cppcheck: clean over $count files; clang-format: no change"
