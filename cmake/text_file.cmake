# Copies a text file for a package: the links to doc/ made links to files
# beside it (the packages keep the documents in one folder) and, with
# -DCRLF=ON, every line ended by CR LF, as Windows editors want it.
#   cmake -DINPUT=<file> -DOUTPUT=<file> [-DCRLF=ON] -P text_file.cmake
file(READ "${INPUT}" text)
string(REPLACE "](doc/" "](" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
if(CRLF)
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE "${OUTPUT}" "${text}")
