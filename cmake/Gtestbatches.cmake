# Gtestbatches: run after a test program is linked (cmake -P). Lists the
# program's GoogleTest cases and writes the ctest file that registers them in
# batches: one ctest test runs up to BATCH cases of one suite in one process.
#
# Why batches: a test program of the sanitizer build takes a good part of a
# second to start on a loaded machine, far longer than most of its cases
# take, and the starts of many programs at once queue behind one another.
# One start per batch keeps the run short without putting unrelated suites
# in one process.
#
# Naming: a suite of up to BATCH cases is the test "<Suite>"; a larger one is
# split into "<Suite>-1", "<Suite>-2", ... Its cases are dealt to those in
# turn, so costly cases declared side by side (the sweeps over every byte of a
# file) end in different batches. Each batch runs its cases by their full
# names, so a filter never reaches another suite.
#
# Suites whose name ends in "Child" are left out: their cases are the other
# half of a test that starts the program again with a filter naming them,
# and on their own they only report that they were skipped.
#
# -D PROGRAM   the test program
#    LAUNCHER  what runs it (empty, or e.g. env with variables), joined by "|"
#    WORKDIR   the folder each batch runs in
#    ENV       variables of each batch run, joined by "|"
#    LABEL     the label of every batch (the program's name)
#    BATCH     cases a batch runs at most
#    SUITE_BATCH  "Suite=n" pairs joined by "|": suites whose cases each take
#              seconds, run n cases a batch instead, so no batch runs long
#    HANG      seconds the listing may take before it is a hang
#    OUT       the ctest file to write
foreach(var PROGRAM WORKDIR LABEL BATCH HANG OUT)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "Gtestbatches: ${var} is not set")
  endif()
endforeach()

string(REPLACE "|" ";" launcher "${LAUNCHER}")
string(REPLACE "|" ";" environment "${ENV}")
string(REPLACE "|" ";" suite_batches "${SUITE_BATCH}")
foreach(pair IN LISTS suite_batches)
  if(NOT pair MATCHES "^([A-Za-z0-9_/]+)=([1-9][0-9]*)$")
    message(FATAL_ERROR "Gtestbatches: SUITE_BATCH wants Suite=n, not \"${pair}\"")
  endif()
  set(batch_of_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()

execute_process(
  COMMAND ${launcher} "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE code
  TIMEOUT ${HANG})
if(NOT code EQUAL 0)
  message(FATAL_ERROR "Gtestbatches: ${PROGRAM} --gtest_list_tests answered ${code}:\n${listing}${errors}")
endif()

# The listing: "Suite." lines, each followed by its "  Case" lines; either may
# end in a comment ("  # GetParam() = ..."). Other lines are the program's own.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #]+)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite})
  elseif(suite AND line MATCHES "^  ([^ #]+)( +#.*)?$")
    list(APPEND cases_${suite} "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()

# One add_test per batch, with its properties; bracket arguments keep every
# character of names and paths as it is.
function(write_batch name filter)
  set(command)
  foreach(word IN LISTS launcher ITEMS "${PROGRAM}" "--gtest_filter=${filter}")
    string(APPEND command " [==[${word}]==]")
  endforeach()
  string(APPEND text "add_test([==[${name}]==]${command})\n")
  string(APPEND text "set_tests_properties([==[${name}]==] PROPERTIES")
  string(APPEND text " WORKING_DIRECTORY [==[${WORKDIR}]==] LABELS [==[${LABEL}]==]")
  if(environment)
    string(APPEND text " ENVIRONMENT [==[${environment}]==]")
  endif()
  string(APPEND text ")\n")
  set(text "${text}" PARENT_SCOPE)
endfunction()

set(text "# Written by Gtestbatches.cmake from ${PROGRAM}.\n")
foreach(suite IN LISTS suites)
  if(suite MATCHES "Child$")
    continue()
  endif()
  list(LENGTH cases_${suite} count)
  if(count EQUAL 0)
    continue()
  endif()
  set(size ${BATCH})
  if(DEFINED batch_of_${suite})
    set(size ${batch_of_${suite}})
    set(batch_of_${suite}_used TRUE)
  endif()
  math(EXPR parts "(${count} + ${size} - 1) / ${size}")
  foreach(part RANGE 1 ${parts})
    set(batch)
    math(EXPR at "${part} - 1")
    while(at LESS count)
      list(GET cases_${suite} ${at} case)
      list(APPEND batch "${case}")
      math(EXPR at "${at} + ${parts}")
    endwhile()
    string(JOIN ":" filter ${batch})
    if(parts EQUAL 1)
      write_batch("${suite}" "${filter}")
    else()
      write_batch("${suite}-${part}" "${filter}")
    endif()
  endforeach()
endforeach()

# A suite named in SUITE_BATCH that the program does not have (renamed?)
# would quietly go back to long batches.
foreach(pair IN LISTS suite_batches)
  string(REGEX REPLACE "=.*" "" named "${pair}")
  if(NOT batch_of_${named}_used)
    message(FATAL_ERROR "Gtestbatches: SUITE_BATCH names ${named}, a suite ${PROGRAM} does not have")
  endif()
endforeach()

file(WRITE "${OUT}" "${text}")
