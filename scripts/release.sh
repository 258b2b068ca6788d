#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes every download of a release in dist/: the Debian package, the 64-bit and the 32-bit
# Windows .zip, the source tarball of the tracked files, and SHA256SUMS over them.
# Usage: [HEXCONV_MAINTAINER="Full Name <address>"] release.sh
#   The package's Maintainer is HEXCONV_MAINTAINER when it is set, else git's user.name and
#   user.email. Install what it needs first: bash scripts/install-deps.sh release
set -euo pipefail
cd "$(dirname "$0")/.."

maintainer=${HEXCONV_MAINTAINER:-}
if [ -z "$maintainer" ] && name=$(git config user.name) && email=$(git config user.email); then
  maintainer="$name <$email>"
fi
if [ -z "$maintainer" ]; then
  echo "release.sh: set HEXCONV_MAINTAINER=\"Full Name <address>\" for the package" >&2
  exit 2
fi

# Every build is configured afresh, so that nothing cached from an earlier one (a compiler, a
# flag) goes into a release. A step's output is kept in a log and shown only when it fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
quietly() {
  "$@" >"$log" 2>&1 || { cat "$log" >&2; echo "release.sh: failed: $*" >&2; exit 1; }
}
package() {
  local preset=$1
  shift
  quietly cmake --preset "$preset" --fresh "$@"
  quietly cmake --build --preset "$preset"
  # CPack writes into an empty folder, so that no package of an earlier run is taken.
  rm -rf "build-$preset/packages"
  (cd "build-$preset" && quietly cpack -B packages)
}

package deb -DHEXCONV_MAINTAINER="$maintainer"
package windows
package windows32
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build-deb/CPackConfig.cmake)

rm -rf dist
mkdir dist
cp build-deb/packages/hexconv_"$version"_*.deb build-windows/packages/hexconv-"$version"-win64.zip \
  build-windows32/packages/hexconv-"$version"-win32.zip dist/
# The tarball holds the tracked files as they are in the work tree, like the other
# downloads, which are built from it.
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "release.sh: warning: the work tree has changes that are not committed" >&2
fi
tree=$(git stash create)
git archive --prefix="hexconv-$version/" -o "dist/hexconv-$version.tar.gz" "${tree:-HEAD}"
(cd dist && sha256sum -- *.deb *.zip *.tar.gz >SHA256SUMS)

echo "hexconv $version, Maintainer: $maintainer"
(cd dist && ls -l -- *.deb *.zip *.tar.gz SHA256SUMS | awk '{printf "dist/%s  %s bytes\n", $9, $5}')
