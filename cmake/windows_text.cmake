# SPDX-License-Identifier: MIT
# Writes IN to OUT with CR LF line ends; a manual page (MODE man) is first rendered as plain
# text, with no overstrikes for bold or underline, since Notepad would show them as junk, no
# word hyphenated at a line's end, which Notepad would show as a word of its own, and a tab
# written as \t (what the programs write) kept a tab, where groff would give the spaces to the
# next tab stop.
# Usage: cmake -DIN=file -DOUT=file -DMODE=text|man -P windows_text.cmake
if(MODE STREQUAL "man")
  set(tab_mark "@t@")
  file(READ ${IN} page)
  string(REPLACE "\\t" "${tab_mark}" page "${page}")
  file(WRITE ${OUT}.roff "${page}")
  execute_process(COMMAND groff -man -t -Tascii -P-cbou -rHY=0 ${OUT}.roff
                  OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE failed)
  file(REMOVE ${OUT}.roff)
  if(failed OR errors)
    message(FATAL_ERROR "groff could not render ${IN}: ${failed} ${errors}")
  endif()
  string(REPLACE "${tab_mark}" "\t" text "${text}")
else()
  file(READ ${IN} text)
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
