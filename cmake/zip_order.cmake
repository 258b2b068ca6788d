# SPDX-License-Identifier: MIT
# Runs in CPack once the .zip is made, and makes it again from the same staged files so that
# it is the same bytes whoever makes it: CPack takes the files in the order that the file
# system lists them and records the builder's user and group ids, so cmake/zip_write.py
# writes them sorted by name, with fixed modes and no owner. Its times are SOURCE_DATE_EPOCH
# where that is set.
file(GLOB files RELATIVE ${CPACK_TEMPORARY_DIRECTORY} ${CPACK_TEMPORARY_DIRECTORY}/*)
list(SORT files)
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE ${zip})
  execute_process(COMMAND ${CPACK_HEXCONV_PYTHON} ${CPACK_HEXCONV_ZIP_WRITE} ${zip}
                          ${CPACK_TEMPORARY_DIRECTORY} ${files}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not make ${zip} again in order")
  endif()
endforeach()
