# SPDX-License-Identifier: GPL-2.0-or-later
# The one-row test: cmake -DSOURCE_DIR=<top> -DWORK_DIR=<scratch>
# -DCXX=<compiler> -DGENERATED_DIR=<build>/generated [-DEXTRA_FLAGS=<list>]
# -P check_one_row.cmake.
# A copy of src/ gets one failing verdict more (its value before kPassed and
# its row of kFailingVerdictRows, audit/verdict.h) and one game more (its row
# of kGames, audit/games.h), and nothing else; every file of the audit and of
# run must then compile as it stands, warnings as errors, so that no switch or
# table elsewhere waits for the new verdict or game, and the tables' own
# checks take the new rows.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/src DESTINATION ${WORK_DIR})

# Puts `added` in front of the one place of `anchor` in the copy's `file`.
function(add_in_front file anchor added)
  file(READ ${WORK_DIR}/src/${file} text)
  string(FIND "${text}" "${anchor}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file}: no \"${anchor}\" to add the row at")
  endif()
  string(REPLACE "${anchor}" "${added}${anchor}" text "${text}")
  file(WRITE ${WORK_DIR}/src/${file} "${text}")
endfunction()

add_in_front(audit/verdict.h "  kPassed,\n" "  kAddedVerdict,\n")
add_in_front(audit/verdict.h "};\ninline constexpr size_t kFailingVerdictCount"
  "    {Verdict::kAddedVerdict, \":ADDED:\", 5, \"Added Verdict\", 1,\n     {{{\"    An added verdict.\"}}}},\n")
add_in_front(audit/games.h "};\n\nnamespace game_rows"
  "    {\"ADDED.EXE\", \"added\", \"added bbsinfo >>NUL\", \"AD\", \"Added\"},\n")

file(GLOB sources ${WORK_DIR}/src/audit/*.cc ${WORK_DIR}/src/run/*.cc)
list(FILTER sources EXCLUDE REGEX "_test\\.cc$")
set(faults "")
foreach(source IN LISTS sources)
  execute_process(
    COMMAND ${CXX} -std=c++20 -fsyntax-only -Wall -Wextra -Wconversion -Wsign-conversion
            -Werror ${EXTRA_FLAGS} -I${WORK_DIR}/src -I${GENERATED_DIR} ${source}
    RESULT_VARIABLE status
    ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    list(APPEND faults "${source}:\n${errors}")
  endif()
endforeach()
if(faults)
  string(REPLACE ";" "\n" faults "${faults}")
  message(FATAL_ERROR "With one verdict row and one game row added:\n${faults}")
endif()
list(LENGTH sources count)
message(STATUS "One verdict row and one game row added: ${count} files compile")
