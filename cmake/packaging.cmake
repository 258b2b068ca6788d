# SPDX-License-Identifier: MIT
# What an install holds besides the programs, and the package CPack makes of it: on Linux
# the Debian package, laid out as Debian Policy wants it; on Windows a .zip for people who
# unpack it into a folder and run the programs from cmd.exe.

# Every program has its manual page, man/PROGRAM.1, in two versions made from it: one for
# Unix (man/ in the build) and one for Windows (man-windows/), whose text goes into the .zip.
# Their footers carry the version and the date of the release, the newest entry in NEWS.md.
set(man_pages ${HEXCONV_PROGRAMS})
file(STRINGS NEWS.md release_heading REGEX "^## [0-9.]+ \\([0-9-]+\\)$" LIMIT_COUNT 1)
string(REGEX REPLACE ".*\\((.*)\\)$" "\\1" HEXCONV_DATE "${release_heading}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS NEWS.md)
include(cmake/manual_page.cmake)
foreach(page IN LISTS man_pages)
  hexconv_manual_page(man/${page}.1 unix ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1)
  hexconv_manual_page(man/${page}.1 windows ${CMAKE_CURRENT_BINARY_DIR}/man-windows/${page}.1)
endforeach()

set(CPACK_PACKAGE_NAME hexconv)
set(CPACK_PACKAGE_VENDOR "the hexconv authors")
# Debian's synopsis: under 80 characters, no full stop, not the package's name first.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "tools from byte listings to hex files and ROM images, and back")

if(WIN32)
  include(cmake/windows_package.cmake)
else()
  include(cmake/debian_package.cmake)
endif()
include(CPack)
