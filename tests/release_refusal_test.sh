#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/release.sh refuses a work tree whose tracked files differ from the last commit, as
# changed or as staged, with status 2 before it builds anything; it takes a clean one, one
# with untracked files (which the tarball leaves out) and, with HEXCONV_DIRTY=1, a changed
# one. Each run is in a repository of its own holding release.sh and one file, and is given
# a malformed Maintainer: a tree that gets past the check is then refused for that, at once.
# Usage: release_refusal_test.sh SOURCE_DIR
set -u
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
repo=$work/repo
mkdir -p "$repo/scripts"
cp "$source/scripts/release.sh" "$repo/scripts/"
printf 'one\n' >"$repo/NEWS.md"
git() { command git -C "$repo" -c user.name=test -c user.email=test@example.org "$@"; }
git init -q && git add . && git commit -q -m start || { echo "FAIL: git"; exit 1; }

# NAME WANTED_STATUS WANTED_MESSAGE [VARIABLE=VALUE...]: release.sh in the repository as it
# now is ends with that status and says that message.
release() {
  local name=$1 wanted=$2 message=$3 got
  shift 3
  got=$(env "$@" HEXCONV_MAINTAINER=malformed bash "$repo/scripts/release.sh" 2>&1)
  local code=$?
  if [ $code -ne "$wanted" ] || [[ $got != *"$message"* ]]; then
    printf 'FAIL: %s: status %s, wanted %s and "%s", in:\n%s\n' "$name" $code "$wanted" \
      "$message" "$got"
    status=1
  fi
  if [ -e "$repo/build-deb" ] || [ -e "$repo/dist" ]; then
    echo "FAIL: $name: something was built"
    status=1
  fi
}
refused="the work tree has changes that are not committed"
past="the package's Maintainer is 'malformed'"

release "a clean tree" 2 "$past"
printf 'notes\n' >"$repo/notes.txt"
release "an untracked file" 2 "$past"
printf 'two\n' >>"$repo/NEWS.md"
release "a changed file" 2 "$refused"
release "a changed file with HEXCONV_DIRTY=1" 2 "$past" HEXCONV_DIRTY=1
release "a changed file with HEXCONV_DIRTY=0" 2 "$refused" HEXCONV_DIRTY=0
git add NEWS.md
release "a staged file" 2 "$refused"
git commit -q -m two && git rm -q --cached NEWS.md
release "a file staged for removal" 2 "$refused"
[ $status -ne 0 ] || echo "release.sh refuses changes that are not committed"
exit $status
