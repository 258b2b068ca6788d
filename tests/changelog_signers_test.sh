#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Who signs each entry of the Debian changelog that cmake/debian_changelog.cmake makes of
# NEWS.md, and what tests/news_signers.sh (by which the install test and the release check
# hold the package to NEWS.md) says of it: the maintainer, unless the entry names its own
# signer, who signs that entry alone. On a NEWS.md of three entries, the newest and the
# oldest signed by others, since the project's own names none.
# Usage: changelog_signers_test.sh SOURCE_DIR [CMAKE]
set -u
source=$1
cmake=${2:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/NEWS.md" <<'EOF'
# hexconv news

## 3.0 (2026-12-24)
<!-- signed-by: Ann Other <ann@example.org> -->

- Newest.

## 2.0 (2026-12-23)

- Signed by the maintainer.

## 1.0 (2026-12-22)

- Oldest.

<!-- signed-by: Old Hand <old@example.org> -->
EOF
maintainer="Main Tainer <main@example.org>"
# Under the project's policies, as the build reads the file.
policies=$(grep -m1 '^cmake_minimum_required' "$source/CMakeLists.txt")
cat >"$work/make.cmake" <<EOF
$policies
include("$source/cmake/debian_changelog.cmake")
hexconv_debian_changelog("$work/NEWS.md" "$maintainer" "$work/changelog")
EOF
wanted="Ann Other <ann@example.org>
$maintainer
Old Hand <old@example.org>"
status=0
(cd "$work" && env -u SOURCE_DATE_EPOCH "$cmake" -P make.cmake) || { echo "FAIL: cmake"; exit 1; }
signed=$(sed -n 's/^ -- \(.*\)  [A-Z][a-z][a-z], .*/\1/p' "$work/changelog")
if [ "$signed" != "$wanted" ]; then
  printf 'FAIL: the changelog is signed by\n%s\nnot\n%s\n' "$signed" "$wanted"
  status=1
fi
said=$(bash "$source/tests/news_signers.sh" "$work/NEWS.md" "$maintainer")
if [ "$said" != "$wanted" ]; then
  printf 'FAIL: news_signers.sh says\n%s\nnot\n%s\n' "$said" "$wanted"
  status=1
fi
[ $status -ne 0 ] || echo "each entry signed by the maintainer or by the signer it names"
exit $status
