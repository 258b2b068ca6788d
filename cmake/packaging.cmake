# SPDX-License-Identifier: MIT
# What an install holds besides the programs, and the package CPack makes of it: on Linux
# the Debian package, laid out as Debian Policy wants it; on Windows a .zip for people who
# unpack it into a folder and run the programs from cmd.exe.

# The pages carry the project's version in their footer.
set(man_pages ihexconv srecconv lstcheck)
foreach(page IN LISTS man_pages)
  configure_file(man/${page}.1 man/${page}.1 @ONLY)
endforeach()

set(CPACK_PACKAGE_NAME hexconv)
set(CPACK_PACKAGE_VENDOR "the hexconv authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "byte listings to Intel HEX and Motorola S-records")

if(WIN32)
  include(cmake/windows_package.cmake)
else()
  include(cmake/debian_package.cmake)
endif()
include(CPack)
