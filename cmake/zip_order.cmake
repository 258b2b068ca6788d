# SPDX-License-Identifier: MIT
# Runs in CPack once the .zip is made: CPack takes its files in the order that the file system
# lists them, which differs from one file system to the next, so the .zip is made again from
# the same staged files, sorted by name. Its times are SOURCE_DATE_EPOCH where that is set.
file(GLOB files RELATIVE ${CPACK_TEMPORARY_DIRECTORY} ${CPACK_TEMPORARY_DIRECTORY}/*)
list(SORT files)
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE ${zip})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip -- ${files}
                  WORKING_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not make ${zip} again in order")
  endif()
endforeach()
