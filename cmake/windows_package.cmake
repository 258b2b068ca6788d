# SPDX-License-Identifier: MIT
# The Windows .zip: the programs, a short guide, the license and the manual pages as text,
# all with CR LF line ends so that Notepad shows them, and no folder around them.
math(EXPR HEXCONV_WINDOWS_BITS "${CMAKE_SIZEOF_VOID_P} * 8")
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
  hexconv_windows_text(${out}/${page}.txt ${out}/man/${page}.1 man)
endforeach()
add_custom_target(windows_text ALL DEPENDS ${text_files})

install(TARGETS ihexconv srecconv lstcheck RUNTIME DESTINATION .)
install(FILES ${text_files} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_FILE_NAME hexconv-${PROJECT_VERSION}-win${HEXCONV_WINDOWS_BITS})
