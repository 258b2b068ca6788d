#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A manual page renders with no warning at all, and its text is for the one system it is
# made for (tests/page_text_check.sh).
# Usage: man_lint.sh PAGE unix|windows
set -u
warnings=$(groff -man -t -ww -z "$1" 2>&1)
if [ -n "$warnings" ]; then
  echo "FAIL: $1"
  echo "$warnings"
  exit 1
fi
echo "$1: no warnings"
text=$(mktemp)
trap 'rm -f "$text"' EXIT
# Rendered as on a terminal and as in the Windows text (cmake/windows_text.cmake).
groff -man -t -Tascii -P-cbou "$1" >"$text"
bash "$(dirname "$0")/page_text_check.sh" "$text" "$2" "$1"
