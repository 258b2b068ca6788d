#!/usr/bin/env bash
# clang-tidy (with the project's .clang-tidy) and cppcheck over the programs' own sources.
# Usage: static_analysis.sh BUILD   (a build folder with compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
sources=$(git ls-files 'core/*.cc' 'ihex/*.cc' 'srec/*.cc' 'platform/*.cc' |
          grep -v -E '_test\.cc$|fake_system\.cc$')
clang-tidy -p "$build" --quiet $sources 2>&1 | { grep -v 'warnings generated' || true; }
[ "${PIPESTATUS[0]}" -eq 0 ] || exit 1
cppcheck --enable=warning,style,performance,portability --std=c++20 --language=c++ \
  --error-exitcode=1 --inline-suppr --quiet -I . $sources
echo "clang-tidy and cppcheck: clean over $(echo $sources | wc -w) files"
