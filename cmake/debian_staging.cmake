# SPDX-License-Identifier: MIT
# Runs in CPack between the install into the staging folder and the packing: a Debian
# package must name a maintainer and must not hold a statically linked C library, its modes
# are set, and its programs are stripped as dh_strip strips them.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
  message(FATAL_ERROR "The package needs a maintainer: configure with "
                      "-DHEXCONV_MAINTAINER=\"Full Name <address>\"")
endif()
if(CPACK_HEXCONV_STATIC)
  message(FATAL_ERROR "Debian Policy forbids a statically linked C library: configure with "
                      "-DHEXCONV_STATIC=OFF, as the deb preset does")
endif()
# The modes are Debian's, whatever the umask of the builder, under which the install makes
# its folders: folders and programs 0755, all other files 0644.
file(CHMOD_RECURSE ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
file(GLOB programs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*)
file(CHMOD ${programs} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_HEXCONV_STRIP} --remove-section=.comment
                          --remove-section=.note ${program}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip failed on ${program}")
  endif()
endforeach()
