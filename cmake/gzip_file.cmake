# SPDX-License-Identifier: GPL-2.0-or-later
# Compresses one file as Debian wants manual pages and changelogs: gzip -9n,
# so the result holds neither the file's name nor a time and two builds give
# the same bytes.
#   cmake -DGZIP=<gzip> -DINPUT=<file> -DOUTPUT=<file.gz> -P gzip_file.cmake
execute_process(COMMAND "${GZIP}" -9 -n -c "${INPUT}" OUTPUT_FILE "${OUTPUT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "gzip -9 -n ${INPUT} failed: ${status}")
endif()
