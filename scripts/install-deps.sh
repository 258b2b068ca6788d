#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that a job needs, where they are missing.
# Usage: install-deps.sh build|test|ci
#   build: the compiler and CMake, enough to build the programs;
#   test:  also GoogleTest and the tools that the tests check the programs with;
#   ci:    also clang (sanitizers, fuzzer, clang-tidy), cppcheck, mingw-w64, Wine and gcovr.
set -euo pipefail
build="cmake make g++"
test="$build libgtest-dev libgmock-dev valgrind groff-base dpkg git srecord binutils
      python3 python3-intelhex"
ci="$test clang libclang-rt-14-dev clang-tidy cppcheck g++-mingw-w64-x86-64 wine64"
ci="$ci gcovr"  # scripts/coverage.sh
case "${1:-}" in
  build) packages=$build ;;
  test) packages=$test ;;
  ci) packages=$ci ;;
  *) echo "usage: $0 build|test|ci" >&2; exit 2 ;;
esac
missing=$(for p in $packages; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
done)
[ -n "$missing" ] || exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends $missing
