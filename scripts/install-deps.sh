#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that a job needs, where they are missing.
# Usage: install-deps.sh build|test|release|ci
#   build:   the compiler and CMake, enough to build the programs;
#   test:    also GoogleTest and the tools that the tests check the programs with;
#   release: what scripts/release.sh and tests/release_check.sh need: both mingw-w64
#            compilers, dpkg-shlibdeps, lintian, checksec, wrestool (icoutils) to read the
#            programs' version resource, and the 64-bit and 32-bit Wine;
#   ci:      all of these, and clang (sanitizers, fuzzer, clang-tidy), cppcheck, gcovr and
#            locales (the en_US.UTF-8 of .ci/run's second release).
set -euo pipefail
build="cmake make g++"
test="$build libgtest-dev libgmock-dev valgrind groff-base dpkg git srecord binutils
      python3 python3-intelhex"
release="$build groff-base dpkg-dev file git binutils g++-mingw-w64-x86-64 g++-mingw-w64-i686
         lintian unzip valgrind wine64 wine32:i386 checksec icoutils python3"
ci="$test $release clang libclang-rt-14-dev clang-tidy cppcheck"
# ci, for other CPUs: cross compilers for aarch64 and s390x, and qemu-user to run what they build.
ci="$ci g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user"
ci="$ci gcovr"  # scripts/coverage.sh
ci="$ci locales"  # .ci/run: the second release under en_US.UTF-8
case "${1:-}" in
  build) packages=$build ;;
  test) packages=$test ;;
  release) packages=$release ;;
  ci) packages=$ci ;;
  *) echo "usage: $0 build|test|release|ci" >&2; exit 2 ;;
esac
missing=$(for p in $packages; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
done)
[ -n "$missing" ] || exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# The 32-bit Wine comes from the i386 architecture, which apt must be told of first.
if echo "$missing" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends $missing
