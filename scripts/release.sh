#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes every download of a release in dist/: the Debian package, the 64-bit and the 32-bit
# Windows .zip, the source tarball of the tracked files, and SHA256SUMS over them.
# Usage: [HEXCONV_MAINTAINER="Full Name <address>"] [SOURCE_DATE_EPOCH=seconds]
#        [HEXCONV_DIRTY=1] release.sh
#   The package's Maintainer is HEXCONV_MAINTAINER when it is set, else git's user.name and
#   user.email. Every time stamp in the downloads is SOURCE_DATE_EPOCH, by default the time of
#   the last commit, so that two releases of one commit are the same bytes wherever, whenever
#   and by whom they are made. The tarball carries that stamp in its file SOURCE_DATE_EPOCH:
#   run in the unpacked tarball, which has no git, release.sh takes it from there, so that the
#   packages it makes are the published ones, and dist/ gets every download but the tarball.
#   A release is made of a commit: a work tree whose tracked files differ from the last
#   commit (changed, or staged) is refused, since its downloads would hold them under that
#   commit's stamp. HEXCONV_DIRTY=1 makes one all the same, for trying the packaging out, and
#   names its tarball hexconv-VERSION-dirty.tar.gz, so that it claims no commit.
#   Install what it needs first: bash scripts/install-deps.sh release
set -euo pipefail
cd "$(dirname "$0")/.."
# As dpkg-buildpackage does: every file that the builds and the packers make gets the same
# mode whatever the umask of the caller, the members of the .deb's ar archive among them.
umask 022
# A .zip holds local times: the stamps are the same wherever the release is made only in UTC.
export TZ=UTC
# Every tool sorts and words its output as in the C locale, whatever the builder's: the shell's
# * among them, which lists the files that SHA256SUMS sums.
export LC_ALL=C

if [ -e .git ] && git rev-parse --git-dir >/dev/null 2>&1; then
  from_git=true
else
  from_git=false
fi
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if $from_git; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  elif [ -f SOURCE_DATE_EPOCH ]; then
    SOURCE_DATE_EPOCH=$(cat SOURCE_DATE_EPOCH)
  else
    echo "release.sh: neither git nor the tarball's file SOURCE_DATE_EPOCH: set SOURCE_DATE_EPOCH" >&2
    exit 2
  fi
fi
if ! [[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]]; then
  echo "release.sh: SOURCE_DATE_EPOCH is '$SOURCE_DATE_EPOCH', not a number of seconds" >&2
  exit 2
fi
export SOURCE_DATE_EPOCH

# Checked before anything is built, so that a refusal costs nothing.
dirty=""
if $from_git && [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  if [ "${HEXCONV_DIRTY:-}" != 1 ]; then
    echo "release.sh: the work tree has changes that are not committed:" >&2
    git status --short --untracked-files=no >&2
    echo "release.sh: commit them (or stash them) first; HEXCONV_DIRTY=1 makes a release" \
      "named hexconv-VERSION-dirty instead" >&2
    exit 2
  fi
  dirty=-dirty
fi

maintainer=${HEXCONV_MAINTAINER:-}
if [ -z "$maintainer" ] && name=$(git config user.name) && email=$(git config user.email); then
  maintainer="$name <$email>"
fi
# As Debian Policy writes a Maintainer, and checked before anything is built: lintian would
# find any other form malformed, but only once the whole release is made.
if ! [[ $maintainer =~ ^[^\<\>[:space:]]([^\<\>]*[^\<\>[:space:]])?\ \<[^\<\>@[:space:]]+@[^\<\>@[:space:]]+\>$ ]]; then
  echo "release.sh: the package's Maintainer is '$maintainer', not \"Full Name <address>\":" \
    "set HEXCONV_MAINTAINER (or git's user.name and user.email)" >&2
  exit 2
fi

# Every build is configured afresh, so that nothing cached from an earlier one (a compiler, a
# flag) goes into a release. A step's output is kept in a log and shown only when it fails.
log=$(mktemp)
# The downloads are gathered in a folder of their own, which takes the place of dist/ only
# when all of them are there: a failed run leaves the previous release's dist/ as it was.
trap 'rm -f "$log"; rm -rf dist.new' EXIT
rm -rf dist.new dist.old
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
mkdir dist.new
cp build-deb/packages/hexconv_"$version"_*.deb build-windows/packages/hexconv-"$version"-win64.zip \
  build-windows32/packages/hexconv-"$version"-win32.zip dist.new/
if $from_git; then
  # The tarball holds the tracked files as they are in the work tree, like the other
  # downloads, which are built from it: the commit's, or with HEXCONV_DIRTY=1 the changed
  # ones, under a name of their own.
  tree=$(git stash create)
  name=hexconv-$version$dirty
  # Its files 0644 and 0755 whatever the builder's umask, and with the release's time stamp.
  git -c tar.umask=0022 archive --prefix="$name/" \
    --add-virtual-file="$name/SOURCE_DATE_EPOCH:$SOURCE_DATE_EPOCH"$'\n' \
    -o "dist.new/$name.tar.gz" "${tree:-HEAD}"
else
  echo "release.sh: no git here, so no source tarball: the tarball is made from a clone" >&2
fi
(cd dist.new && sha256sum -- * >SHA256SUMS)
if [ -e dist ]; then mv dist dist.old; fi
mv dist.new dist
rm -rf dist.old

[ -z "$dirty" ] || echo "release.sh: NOT CLEAN: made with changes that are not committed" >&2
echo "hexconv $version$dirty, Maintainer: $maintainer, time stamps $(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T UTC')"
(cd dist && ls -l -- * | awk '{printf "dist/%s  %s bytes\n", $9, $5}')
