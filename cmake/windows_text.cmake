# SPDX-License-Identifier: MIT
# Writes IN to OUT with CR LF line ends; a manual page (MODE man) is first rendered as plain
# text, with no overstrikes for bold or underline, since Notepad would show them as junk.
# Usage: cmake -DIN=file -DOUT=file -DMODE=text|man -P windows_text.cmake
if(MODE STREQUAL "man")
  execute_process(COMMAND groff -man -t -Tascii -P-cbou ${IN}
                  OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE failed)
  if(failed OR errors)
    message(FATAL_ERROR "groff could not render ${IN}: ${failed} ${errors}")
  endif()
else()
  file(READ ${IN} text)
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
