# SPDX-License-Identifier: GPL-2.0-or-later
# The layering test: cmake -DSOURCE_DIR=<top> -P check_layers.cmake.
# Every file of src/<room>/ (unit tests included) may include headers of its
# own room and of the rooms below it (rooms.cmake) only; an include that runs
# upward or sideways fails the test. Outside the seam's room no file includes
# an operating-system header (any <....h> but GoogleTest's) or chooses code
# by #ifdef or #if defined. Every file opens with the license's one-line
# notice.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/rooms.cmake)

set(faults "")
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*)
foreach(file IN LISTS files)
  if(NOT file MATCHES "^([a-z_]+)/[^/]+\\.(h|cc)$")
    list(APPEND faults "${file}: lies outside the rooms")
    continue()
  endif()
  set(room ${CMAKE_MATCH_1})
  if(NOT room IN_LIST TOVAN_ROOMS)
    list(APPEND faults "${file}: ${room}/ is not a room of cmake/rooms.cmake")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${file} first LIMIT_COUNT 1)
  if(NOT first STREQUAL "// SPDX-License-Identifier: GPL-2.0-or-later")
    list(APPEND faults "${file}: does not open with the license's notice")
  endif()
  set(allowed ${room} ${TOVAN_BELOW_${room}})
  file(STRINGS ${SOURCE_DIR}/src/${file} lines REGEX "^[ \t]*#[ \t]*(include|ifdef|if[ \t]+!?defined)")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(header ${CMAKE_MATCH_1})
      if(NOT header MATCHES "^([a-z_]+)/[^/]+\\.h$")
        list(APPEND faults "${file}: \"${header}\" is not named from src/ as room/name.h")
      elseif(NOT CMAKE_MATCH_1 IN_LIST allowed)
        list(APPEND faults "${file}: \"${header}\" runs upward or sideways from ${room}/")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]*)>")
      set(header ${CMAKE_MATCH_1})
      if(header MATCHES "\\.h$" AND NOT header MATCHES "^gtest/"
         AND NOT room STREQUAL TOVAN_SEAM_ROOM)
        list(APPEND faults "${file}: <${header}> belongs behind the ${TOVAN_SEAM_ROOM}/ seam")
      endif()
    elseif(NOT room STREQUAL TOVAN_SEAM_ROOM)
      string(STRIP "${line}" line)
      list(APPEND faults "${file}: \"${line}\" chooses code outside the ${TOVAN_SEAM_ROOM}/ seam")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "The rooms' includes do not run one way:\n  ${text}")
endif()
message(STATUS "Every file of src/ includes only its own and lower rooms")
