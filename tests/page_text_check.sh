#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A manual page as its reader sees it, rendered as text: the page for one system names
# neither the other system's keys nor its commands, names its own way to end typed input,
# and its location table runs without a gap; the Windows text has no line wider than 80
# columns, which Notepad would wrap; and SEE ALSO names the page of each other PROGRAM.
# Usage: page_text_check.sh TEXT unix|windows [NAME [PROGRAM...]]
#   NAME: the page named in messages; PROGRAM: every program of the release.
set -u
text=$(tr -d '\r' <"$1")
name=${3:-$1}
system=${2:-}
shift $(($# < 3 ? $# : 3))
status=0
fail() { echo "FAIL: $name: $1"; status=1; }
unix_words='Ctrl-D|Ctrl-J|stty|SIGHUP|SIGTERM|SIGINT|nohup|kill\(1\)|unix2dos|ENETUNREACH|Linux'
windows_words='Windows|cmd\.exe|cmd /c|PowerShell|Ctrl-Break|ERRORLEVEL|LASTEXITCODE|Out-File|Get-Content|Notepad|NUL\b|console window'
case $system in
  unix) other=$windows_words own='Ctrl-D' ;;
  windows) other=$unix_words own='Ctrl-Z and then Enter' ;;
  *) echo "usage: $0 TEXT unix|windows" >&2; exit 2 ;;
esac
found=$(grep -n -o -E "$other" <<<"$text")
[ -z "$found" ] || fail "words for the other system:"$'\n'"$found"
# A phrase may be broken across lines.
tr -s ' \n' '  ' <<<"$text" | grep -q -F "$own" || fail "does not say '$own'"
# From the first row of the table to its last, no line is empty.
gap=$(awk '/^ *000[0-9]:00[0-9][0-9] / {if (!first) first = NR; last = NR}
           /^ *$/ {blank[NR] = 1}
           END {for (n = first; n <= last; n++) if (n in blank) print n}' <<<"$text")
[ -z "$gap" ] || fail "an empty line in the location table, line $gap"
# The page's own program is in its header, "LSTCHECK(1)"; the others are ihexconv(1) on Unix,
# and ihexconv.txt on Windows, where no page of theirs is a section 1.
this=$(head -n 1 <<<"$text" | sed 's/(.*//' | tr '[:upper:]' '[:lower:]')
see_also=$(awk '/^SEE ALSO/ {found = 1; next} found && /^[^ ]/ {exit} found' <<<"$text" |
  tr -s ' \n' '  ')
# A Windows reader has no man: no page is named as NAME(1) there, ours being NAME.txt.
if [ "$system" = windows ]; then
  found=$(grep -n -o -E '\b[a-z][a-z0-9_]*\([1-8]\)' <<<"$text")
  [ -z "$found" ] || fail "names pages as man does, not as the files beside it:"$'\n'"$found"
fi
for program in "$@"; do
  [ "$program" = "$this" ] && continue
  page="$program(1)"
  [ "$system" = windows ] && page="$program.txt"
  grep -q -F "$page" <<<"$see_also" || fail "SEE ALSO does not name $page"
done
if [ "$system" = windows ]; then
  wide=$(expand <<<"$text" | awk 'length > 80 {print NR ": " $0}')
  [ -z "$wide" ] || fail "lines over 80 columns:"$'\n'"$wide"
fi
[ $status -ne 0 ] || echo "$name: a page for $system alone"
exit $status
