#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A manual page as its reader sees it, rendered as text: the page for one system names
# neither the other system's keys nor its commands, names its own way to end typed input,
# and its location table runs without a gap.
# Usage: page_text_check.sh TEXT unix|windows [NAME]   (NAME: the page named in messages)
set -u
text=$(tr -d '\r' <"$1")
name=${3:-$1}
status=0
fail() { echo "FAIL: $name: $1"; status=1; }
unix_words='Ctrl-D|Ctrl-J|stty|SIGHUP|SIGTERM|SIGINT|nohup|kill\(1\)|unix2dos|ENETUNREACH|Linux'
windows_words='Windows|cmd\.exe|cmd /c|PowerShell|Ctrl-Break|ERRORLEVEL|LASTEXITCODE|Out-File|Get-Content|Notepad|NUL\b|console window'
case $2 in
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
[ $status -ne 0 ] || echo "$name: a page for $2 alone"
exit $status
