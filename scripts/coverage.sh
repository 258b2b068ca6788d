#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything with gcov, runs the whole suite (unit and process tests) and reports the
# line and branch coverage of the programs' own code: core/, frame/, platform/ and each program's
# folder, without the tests. Branches are counted twice: all of them, and without those that only an
# exception could take (the programs throw none, and the coverage build adds no cleanups that
# would give their calls such edges, so the two agree). Only build-coverage's counts are
# read, whatever other builds lie beside it. The detail goes to build-coverage/coverage.txt.
# Usage: coverage.sh
set -euo pipefail
cd "$(dirname "$0")/.."
command -v gcovr >/dev/null || { echo "coverage.sh needs gcovr (Debian: gcovr)" >&2; exit 1; }
cmake --preset coverage >/dev/null
cmake --build --preset coverage
find build-coverage -name '*.gcda' -delete  # counts from this run of the suite alone
ctest --preset coverage >build-coverage/ctest.log || { cat build-coverage/ctest.log; exit 1; }
tail -n 3 build-coverage/ctest.log
# A run that ends from inside a call (a failure, a break) writes its counts with that call's
# callers half-way, and gcov can then derive a negative count for a branch of theirs, which
# gcovr cannot parse: such a line is skipped, with a word on stderr, instead of ending the report.
filters=(build-coverage --root . --object-directory build-coverage --exclude '.*_test\.cc$'
         --exclude 'tests/' --exclude 'fuzz/' --gcov-ignore-parse-errors)
# gcovr replaces its output file rather than writing into it, so the report it is not asked
# for goes to a file of the build, never to /dev/null (which, run as root, it would replace).
gcovr "${filters[@]}" --print-summary --output build-coverage/coverage-all.txt |
  sed -n 's/^lines: /lines: /p;s/^branches: /branches, all: /p'
gcovr "${filters[@]}" --exclude-throw-branches --branches \
  --output build-coverage/coverage.txt --print-summary |
  sed -n 's/^branches: /branches without throw branches: /p'
echo "per file, without throw branches: build-coverage/coverage.txt"
