# SPDX-License-Identifier: GPL-2.0-or-later
# Copies a text file for a package: the links to doc/ made links to files
# beside it (the packages keep the documents in one folder); with -DGROFF=
# <groff> a manual page rendered as plain text first, 78 columns wide and no
# word hyphenated (a file name cut in two would be no name); with
# -DCRLF=ON every line ended by CR LF, as Windows editors want it.
#
# A Markdown file may hold parts for one package only, between marker lines
# that GitHub does not show (each alone on its line):
#   <!-- zip: leave out --> ... <!-- zip: end -->
#       in the Markdown and the Debian package, not in the Windows zip;
#   <!-- zip only:  ...  -->
#       hidden in the Markdown and the Debian package, text in the zip.
# -DWINDOWS=ON makes the zip's text (and renders a manual page with the
# register windows set to 1, for its Windows wording), with the links to its
# own sections as plain text; without it the marker lines and the zip's own
# parts go. Any other comment line goes in both.
#   cmake -DINPUT=<file> -DOUTPUT=<file> [-DCRLF=ON] [-DGROFF=<groff>] [-DWINDOWS=ON]
#         -P text_file.cmake

cmake_policy(VERSION 3.20)

# Removes text[at, end) and, when that leaves an empty line below an empty
# line, that one.
function(tovan_cut text at end out)
  string(SUBSTRING "${text}" 0 ${at} before)
  string(SUBSTRING "${text}" ${end} -1 after)
  string(LENGTH "${before}" length)
  if(length GREATER 1)
    math(EXPR last "${length} - 2")
    string(SUBSTRING "${before}" ${last} 2 tail)
    string(SUBSTRING "${after}" 0 1 head)
    if(tail STREQUAL "\n\n" AND head STREQUAL "\n")
      string(SUBSTRING "${after}" 1 -1 after)
    endif()
  endif()
  set(${out} "${before}${after}" PARENT_SCOPE)
endfunction()

# The first <marker> line in text from `from` on: its start and the end of
# its line (-1, -1 when there is none).
function(tovan_find_line text marker from start_out end_out)
  string(SUBSTRING "${text}" ${from} -1 rest)
  string(FIND "${rest}" "\n${marker}\n" at)
  if(at EQUAL -1)
    set(${start_out} -1 PARENT_SCOPE)
    set(${end_out} -1 PARENT_SCOPE)
    return()
  endif()
  string(LENGTH "${marker}" length)
  math(EXPR start "${from} + ${at} + 1")
  math(EXPR end "${start} + ${length} + 1")
  set(${start_out} ${start} PARENT_SCOPE)
  set(${end_out} ${end} PARENT_SCOPE)
endfunction()

function(tovan_select_markdown text windows out)
  set(text "\n${text}")
  set(leave "<!-- zip: leave out -->")
  set(leave_end "<!-- zip: end -->")
  set(only "<!-- zip only:")
  # The parts left out of the zip: for the zip the whole part, else its
  # two marker lines.
  while(TRUE)
    tovan_find_line("${text}" "${leave}" 0 start start_end)
    if(start EQUAL -1)
      break()
    endif()
    tovan_find_line("${text}" "${leave_end}" ${start} end end_end)
    if(end EQUAL -1)
      message(FATAL_ERROR "${INPUT}: \"${leave}\" without \"${leave_end}\"")
    endif()
    if(windows)
      tovan_cut("${text}" ${start} ${end_end} text)
    else()
      tovan_cut("${text}" ${end} ${end_end} text)
      tovan_cut("${text}" ${start} ${start_end} text)
    endif()
  endwhile()
  # The zip's own parts: for the zip their text, else nothing.
  while(TRUE)
    tovan_find_line("${text}" "${only}" 0 start start_end)
    if(start EQUAL -1)
      break()
    endif()
    tovan_find_line("${text}" "-->" ${start} end end_end)
    if(end EQUAL -1)
      message(FATAL_ERROR "${INPUT}: \"${only}\" without \"-->\"")
    endif()
    if(windows)
      tovan_cut("${text}" ${end} ${end_end} text)
      tovan_cut("${text}" ${start} ${start_end} text)
    else()
      tovan_cut("${text}" ${start} ${end_end} text)
    endif()
  endwhile()
  # Any other comment line, such as the tests' markers.
  while(TRUE)
    string(REGEX MATCH "\n<!--[^\n]*-->\n" comment "${text}")
    if(NOT comment)
      break()
    endif()
    string(FIND "${text}" "${comment}" at)
    string(LENGTH "${comment}" length)
    math(EXPR start "${at} + 1")
    math(EXPR end "${at} + ${length}")
    tovan_cut("${text}" ${start} ${end} text)
  endwhile()
  if(text MATCHES "<!--")
    message(FATAL_ERROR "${INPUT}: a comment that is no marker line")
  endif()
  string(SUBSTRING "${text}" 1 -1 text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The links to a section of the same text, `[words](#anchor)`, which a
# plain-text reader cannot follow: a link that names its section becomes the
# section's title in quotes (`see "Power cuts"`), any other its words alone.
function(tovan_plain_section_links text out)
  while(TRUE)
    string(REGEX MATCH "\\[([^]]*)\\]\\(#([a-z0-9-]+)\\)" link "${text}")
    if(NOT link)
      break()
    endif()
    set(words "${CMAKE_MATCH_1}")
    set(anchor "${CMAKE_MATCH_2}")
    # The anchor GitHub makes of a title: lower case, blanks as dashes, no
    # punctuation.
    string(REPLACE "\n" " " title "${words}")
    string(TOLOWER "${title}" slug)
    string(REGEX REPLACE "[^a-z0-9 -]" "" slug "${slug}")
    string(REPLACE " " "-" slug "${slug}")
    if(slug STREQUAL anchor)
      set(plain "\"${words}\"")
    else()
      set(plain "${words}")
    endif()
    string(REPLACE "${link}" "${plain}" text "${text}")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(GROFF)
  set(register "")
  if(WINDOWS)
    set(register -rwindows=1)
  endif()
  execute_process(COMMAND "${GROFF}" -man -Tascii -P-cbou -rLL=78n -rHY=0 ${register} "${INPUT}"
                  OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not render ${INPUT}: ${status}")
  endif()
else()
  file(READ "${INPUT}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  if(INPUT MATCHES "\\.md$")
    tovan_select_markdown("${text}" "${WINDOWS}" text)
    if(WINDOWS)
      tovan_plain_section_links("${text}" text)
    endif()
  endif()
  string(REPLACE "](doc/" "](" text "${text}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
if(CRLF)
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE "${OUTPUT}" "${text}")
