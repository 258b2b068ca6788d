#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The version is written once, in project() in CMakeLists.txt: the pages' footers come from
# it, NEWS.md starts with it, and no other tracked file carries a version of its own.
# Usage: version_test.sh SOURCE_DIR BUILD_DIR VERSION
set -u
source=$1
build=$2
version=$3
status=0
fail() { echo "FAIL: $*"; status=1; }
for page in "$build"/man/*.1 "$build"/man-windows/*.1; do
  footer=$(grep '^\.TH' "$page")
  [[ $footer == *"\"hexconv $version\""* ]] || fail "$page footer: $footer"
done
# What is not yet released stands above the newest version, under "## Unreleased".
news=$(grep -m1 '^## [0-9]' "$source/NEWS.md")
[[ $news == "## $version ("* ]] || fail "NEWS.md starts with '$news', not version $version"
# NEWS.md names every version by design; elsewhere a version literal would go stale. The
# assemblers' listings carry the assemblers' own versions, as they wrote them.
stray=$(cd "$source" && git ls-files -z -- . ':!NEWS.md' ':!examples' ':!tests/listings/asm' |
        xargs -0 grep -nE '\b[0-9]+\.[0-9]+\.[0-9]+\b' |
        grep -v "^CMakeLists.txt:[0-9]*:project(hexconv VERSION $version ")
[ -z "$stray" ] || fail "version literals outside project():"$'\n'"$stray"
[ $status -eq 0 ] && echo "version $version: in project() only"
exit $status
