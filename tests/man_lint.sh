#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A manual page renders with no warning at all, and its text is for the one system it is
# made for (tests/page_text_check.sh). The Windows page is checked as the .zip holds it, made
# by cmake/windows_text.cmake: no word in it is hyphenated at a line's end, and a tab that the
# page shows as a program writes it is a tab.
# Usage: man_lint.sh PAGE unix|windows [PROGRAM...]   (PROGRAM: every program, for SEE ALSO)
set -u
here=$(dirname "$0")
warnings=$(groff -man -t -ww -z "$1" 2>&1)
if [ -n "$warnings" ]; then
  echo "FAIL: $1"
  echo "$warnings"
  exit 1
fi
# And as lintian renders it (groff-message): through man, 120 columns wide and in pages,
# where a table's text block that falls across a page's end is a warning that groff -z,
# which sets no pages, does not give.
if [ "$2" = unix ] && command -v man >/dev/null; then
  warnings=$(env -i PATH="$PATH" LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=120 \
             man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAIL: $1, as lintian renders it"
    echo "$warnings"
    exit 1
  fi
fi
# The NAME line is also the page's row in the table of programs of the Windows README.txt
# (cmake/windows_package.cmake): "  NAME.exe", a gap to past the longest name, the line; and
# README.txt fits the 80 columns that Notepad shows.
name_line=$(sed -n '/^\.SH NAME/{n;p;q}' "$1")
description=${name_line#* \\- }
widest=0
for program in "${@:3}"; do
  [ ${#program} -le "$widest" ] || widest=${#program}
done
row=$((2 + widest + 4 + 3 + ${#description}))
if [ $row -gt 80 ]; then
  echo "FAIL: $1: its NAME line makes a row of $row columns in the Windows README.txt:"
  echo "$name_line"
  exit 1
fi
echo "$1: no warnings"
text=$(mktemp)
trap 'rm -f "$text" "$text.txt"' EXIT
if [ "$2" = windows ]; then
  cmake -DIN="$1" -DOUT="$text.txt" -DMODE=man -P "$here/../cmake/windows_text.cmake" || exit 1
  tr -d '\r' <"$text.txt" >"$text"
  # A line that ends in a hyphen ends in a word that has it: the same page, set in lines too
  # long to break, holds the two parts with the hyphen between them.
  wide=$(groff -man -t -Tascii -P-cbou -rLL=5000n "$1" | tr -s ' \n' '  ')
  broken=$(awk '{for (i = 1; i <= NF; i++) word[NR, i] = $i; count[NR] = NF}
    END {for (n = 1; n < NR; n++) if (word[n, count[n]] ~ /[A-Za-z]-$/ && count[n + 1])
         print word[n, count[n]] word[n + 1, 1]}' "$text")
  status=0
  for joined in $broken; do
    if ! grep -q -F -- "$joined" <<<"$wide"; then
      echo "FAIL: $1: '$joined' is hyphenated at a line's end"
      status=1
    fi
  done
  # Each tab that the page writes as \t, as the program writes it, is a tab in the text.
  if [ "$(grep -o -F '\t' "$1" | wc -l)" != "$(tr -c -d '\t' <"$text" | wc -c)" ]; then
    echo "FAIL: $1: the text does not keep the page's tabs"
    status=1
  fi
  [ $status -eq 0 ] || exit 1
else
  # As man shows it on a terminal.
  groff -man -t -Tascii -P-cbou "$1" >"$text"
fi
bash "$here/page_text_check.sh" "$text" "$2" "$1" "${@:3}"
