# SPDX-License-Identifier: MIT
# The Windows .zip: the programs, a short guide, the license, the manual pages as text and the
# example listing, all with CR LF line ends so that Notepad shows them, and no folder around
# them. The programs are stripped and carry a version resource.
math(EXPR HEXCONV_WINDOWS_BITS "${CMAKE_SIZEOF_VOID_P} * 8")

# Each program's one-line description is the NAME line of its manual page.
file(READ LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) [^\n]+" HEXCONV_RC_COPYRIGHT "${license}")
enable_language(RC)
set(HEXCONV_PROGRAM_LIST "")
set(HEXCONV_PAGE_LIST "")
# The table's descriptions start in one column, past the longest name.
set(name_width 0)
foreach(program IN LISTS HEXCONV_PROGRAMS)
  string(LENGTH "${program}.exe" length)
  if(length GREATER name_width)
    set(name_width ${length})
  endif()
endforeach()
foreach(program IN LISTS HEXCONV_PROGRAMS)
  file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/man/${program}.1 name_line
       REGEX "^${program} \\\\- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^${program} \\\\- " "" description "${name_line}")
  string(SUBSTRING "${description}" 0 1 first)
  string(SUBSTRING "${description}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(HEXCONV_RC_DESCRIPTION "${first}${rest}")
  set(HEXCONV_RC_PROGRAM ${program})
  configure_file(packaging/version.rc.in ${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${program}.rc)
  string(LENGTH "${program}.exe" length)
  math(EXPR padding "${name_width} - ${length} + 3")
  string(REPEAT " " ${padding} gap)
  string(APPEND HEXCONV_PROGRAM_LIST "  ${program}.exe${gap}${description}\n")
  list(APPEND HEXCONV_PAGE_LIST ${program}.txt)
endforeach()
# One page a line: six names in one line would pass the 80 columns that Notepad shows.
list(JOIN HEXCONV_PAGE_LIST "\n  " HEXCONV_PAGE_LIST)
configure_file(packaging/README.txt README.lf.txt @ONLY)

set(text_files "")
function(hexconv_windows_text output input mode)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DIN=${input} -DOUT=${output} -DMODE=${mode}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${input} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_text.cmake VERBATIM)
  set(text_files ${text_files} ${output} PARENT_SCOPE)
endfunction()
set(out ${CMAKE_CURRENT_BINARY_DIR})
hexconv_windows_text(${out}/README.txt ${out}/README.lf.txt text)
hexconv_windows_text(${out}/LICENSE.txt ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE text)
foreach(page IN LISTS man_pages)
  hexconv_windows_text(${out}/${page}.txt ${out}/man-windows/${page}.1 man)
endforeach()
add_custom_target(windows_text ALL DEPENDS ${text_files})

install(TARGETS ${HEXCONV_PROGRAMS} RUNTIME DESTINATION .)
install(FILES ${text_files} DESTINATION .)
# The example listing that the pages use, with CR LF line ends as it is kept, and the hex
# files that the converters make of it, which the examples in README.txt start from too.
install(FILES examples/monitor.lst examples/monitor.hex examples/monitor.s19 DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_FILE_NAME hexconv-${PROJECT_VERSION}-win${HEXCONV_WINDOWS_BITS})
# Stripped, ihexconv.exe takes a quarter of the room; no one debugs a download.
set(CPACK_STRIP_FILES TRUE)
# Debian's own Python where there is one, rather than one that a user put first on the PATH.
find_program(HEXCONV_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(HEXCONV_PYTHON NAMES python3 REQUIRED)
set(CPACK_HEXCONV_PYTHON ${HEXCONV_PYTHON})
set(CPACK_HEXCONV_ZIP_WRITE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/zip_write.py)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/zip_order.cmake)
