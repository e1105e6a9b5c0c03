# Compresses one file with gzip, as Debian wants manual pages, using only
# CMake itself:  cmake -DINPUT=<file> -DOUTPUT=<file.gz> -P gzip_file.cmake
file(ARCHIVE_CREATE OUTPUT "${OUTPUT}" PATHS "${INPUT}" FORMAT raw COMPRESSION GZip
     COMPRESSION_LEVEL 9)
