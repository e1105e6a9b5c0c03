# Copies a text file for a package: the links to doc/ made links to files
# beside it (the packages keep the documents in one folder); with -DGROFF=
# <groff> a manual page rendered as plain text first, 78 columns wide; with
# -DCRLF=ON every line ended by CR LF, as Windows editors want it.
#   cmake -DINPUT=<file> -DOUTPUT=<file> [-DCRLF=ON] [-DGROFF=<groff>] -P text_file.cmake
if(GROFF)
  execute_process(COMMAND "${GROFF}" -man -Tascii -P-cbou -rLL=78n "${INPUT}"
                  OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not render ${INPUT}: ${status}")
  endif()
else()
  file(READ "${INPUT}" text)
  string(REPLACE "](doc/" "](" text "${text}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
if(CRLF)
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE "${OUTPUT}" "${text}")
