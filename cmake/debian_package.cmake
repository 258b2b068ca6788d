# SPDX-License-Identifier: MIT
# The install as a Debian package holds it: pages and changelog compressed with gzip -9n,
# the copyright in the machine-readable format, and a Maintainer that the packager names.
set(HEXCONV_MAINTAINER "" CACHE STRING
    "The Debian package's Maintainer, as \"Full Name <address>\"")

set(out ${CMAKE_CURRENT_BINARY_DIR})
set(compressed "")
foreach(page IN LISTS man_pages)
  list(APPEND compressed ${out}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${out}/man/${page}.1.gz
    COMMAND gzip -9nkf ${out}/man/${page}.1
    DEPENDS ${out}/man/${page}.1 VERBATIM)
endforeach()
include(cmake/debian_changelog.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS NEWS.md)
set(changelog_maintainer "${HEXCONV_MAINTAINER}")
if(NOT changelog_maintainer)
  # A plain install has no packager: its changelog is signed as release.sh would name the
  # maintainer, by git's user, and else by the copyright's holders. A package still needs
  # HEXCONV_MAINTAINER, and making one without it is refused.
  find_program(HEXCONV_GIT git)
  set(git_name "")
  set(git_email "")
  if(HEXCONV_GIT)
    execute_process(COMMAND ${HEXCONV_GIT} config user.name
                    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${HEXCONV_GIT} config user.email
                    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_email OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(git_name AND git_email)
    set(changelog_maintainer "${git_name} <${git_email}>")
  else()
    file(STRINGS LICENSE holders REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
    string(REGEX REPLACE "^Copyright \\(c\\) [0-9, -]+ " "" changelog_maintainer "${holders}")
  endif()
endif()
hexconv_debian_changelog(${CMAKE_CURRENT_SOURCE_DIR}/NEWS.md "${changelog_maintainer}"
                         ${out}/doc/changelog)
add_custom_command(OUTPUT ${out}/doc/changelog.gz
  COMMAND gzip -9nkf ${out}/doc/changelog
  DEPENDS ${out}/doc/changelog VERBATIM)
# The README, compressed as dh_compress does with a file of its size.
configure_file(README.md doc/README.md COPYONLY)
add_custom_command(OUTPUT ${out}/doc/README.md.gz
  COMMAND gzip -9nkf ${out}/doc/README.md
  DEPENDS ${out}/doc/README.md VERBATIM)
add_custom_target(compressed_docs ALL
  DEPENDS ${compressed} ${out}/doc/changelog.gz ${out}/doc/README.md.gz)

# The copyright file says in Debian's format what LICENSE says.
file(READ LICENSE license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" found "${license}")
set(holders ${CMAKE_MATCH_1})
string(FIND "${license}" "Permission is hereby granted" terms_start)
string(SUBSTRING "${license}" ${terms_start} -1 terms)
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(WRITE ${out}/doc/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: hexconv

Files: *
Copyright: ${holders}
License: Expat
 ${terms}
")

install(TARGETS ${HEXCONV_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${out}/doc/copyright ${out}/doc/changelog.gz ${out}/doc/README.md.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES examples/monitor.lst examples/monitor.hex examples/monitor.s19
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The manual pages send users with LF-only files to unix2dos.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS dos2unix)
# Debian shows the description as it stands, so its lines are wrapped here.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "ihexconv and srecconv are two small filters for people who build software\n"
  "for 8-bit and 16-bit machines. Each reads a plain byte listing on standard\n"
  "input, one data byte, load address or start address a line, and writes a\n"
  "hex file on standard output: ihexconv Intel HEX, srecconv Motorola\n"
  "S-records (S1 and S9). The result loads into EPROM programmers, emulators\n"
  "and ROM monitors.\n"
  "\n"
  "Neither converter takes arguments or options. A failed read or write\n"
  "ends the run with a one-line report and the system's error number as the\n"
  "exit status.\n"
  "\n"
  "lstcheck reads listings as the converters do and warns, as a compiler\n"
  "would, of each line that does not give what it seems to: a remark after a\n"
  "value, Unix line ends, a byte order mark, addresses written twice, data\n"
  "that runs past FFFF.\n"
  "\n"
  "romimage makes listings, Intel HEX and S-record files into the raw images\n"
  "that an EPROM programmer burns: the chip's size, unused bytes filled, from\n"
  "chip address 0, split into even and odd bytes and cut into chips, with the\n"
  "checksum that the ROM needs, and checked.\n"
  "\n"
  "hexlist reads Intel HEX and S-record files, or raw binaries, strictly,\n"
  "checksums and all, back into the listing that holds exactly their data:\n"
  "to edit a ROM as text, compare two hex files by content or turn one\n"
  "format into the other.\n"
  "\n"
  "hexcmp compares listings, hex files and chip dumps by address: the runs\n"
  "that differ with the bits that flipped, the weak bits of many reads of one\n"
  "chip, and a checksum stored in a ROM against the one its bytes give.")
if(HEXCONV_MAINTAINER)
  set(CPACK_PACKAGE_CONTACT "${HEXCONV_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HEXCONV_MAINTAINER}")
endif()
# The staged programs are stripped as dh_strip does it, and a static build is refused.
set(CPACK_HEXCONV_STATIC ${HEXCONV_STATIC})
find_program(HEXCONV_STRIP NAMES strip)
set(CPACK_HEXCONV_STRIP ${HEXCONV_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian_staging.cmake)
