# Headerdeps: run as a test (cmake -P). Compiles a probe that includes only
# HEADER with -M and fails when the headers it pulls in include one from a
# FORBIDDEN folder of the source tree, naming each one.
#
# -D COMPILER     the C++ compiler
#    STANDARD     the C++ standard number (20)
#    SOURCE_DIR   the repository root
#    HEADER       the header, as the code includes it ("components/X.h")
#    FORBIDDEN    folders of the repository, joined by "|" ("table|expr")
#    INCLUDES     include folders, joined by "|"
#    IMPLICIT     the compiler's own include folders, joined by "|": left out,
#                 as the build leaves them out (naming them would reorder them)
#    DEFINITIONS  preprocessor definitions, joined by "|"
#    WORK         a scratch folder for the probe
#    VOCABULARY   headers of a forbidden folder that may be pulled in all the
#                 same, joined by "|": the engine's names of its arguments
#                 ("table/Rowarguments.h"), which the layers above call it
#                 with. Each must include nothing, so it brings no other.
foreach(var COMPILER STANDARD SOURCE_DIR HEADER FORBIDDEN WORK)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "Headerdeps: ${var} is not set")
  endif()
endforeach()

string(REPLACE "|" ";" forbidden "${FORBIDDEN}")
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" implicit "${IMPLICIT}")
list(REMOVE_DUPLICATES includes)
if(implicit)
  list(REMOVE_ITEM includes ${implicit})
endif()
string(REPLACE "|" ";" definitions "${DEFINITIONS}")
string(REPLACE "|" ";" vocabulary "${VOCABULARY}")
set(allowed)
foreach(header IN LISTS vocabulary)
  file(STRINGS "${SOURCE_DIR}/${header}" included REGEX "^[ \t]*#[ \t]*include")
  if(included)
    message(FATAL_ERROR "Headerdeps: ${header} is let through but includes:\n  ${included}")
  endif()
  list(APPEND allowed "${SOURCE_DIR}/${header}")
endforeach()

file(MAKE_DIRECTORY "${WORK}")
set(probe "${WORK}/probe.cpp")
file(WRITE "${probe}" "#include \"${HEADER}\"\n")

set(args "-std=c++${STANDARD}" -M "-I${SOURCE_DIR}")
foreach(dir IN LISTS includes)
  list(APPEND args "-I${dir}")
endforeach()
foreach(def IN LISTS definitions)
  list(APPEND args "-D${def}")
endforeach()

execute_process(COMMAND "${COMPILER}" ${args} "${probe}"
  OUTPUT_VARIABLE deps ERROR_VARIABLE errors RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "Headerdeps: the probe of ${HEADER} does not compile:\n${errors}")
endif()

# One dependency per entry: -M separates them with blanks and continuation
# backslashes.
string(REGEX REPLACE "[ \t\r\n\\\\]+" ";" deps "${deps}")
set(found FALSE)
set(offending)
foreach(dep IN LISTS deps)
  file(TO_CMAKE_PATH "${dep}" dep)
  if(dep STREQUAL "${SOURCE_DIR}/${HEADER}")
    set(found TRUE)
  endif()
  foreach(folder IN LISTS forbidden)
    string(FIND "${dep}" "${SOURCE_DIR}/${folder}/" at)
    list(FIND allowed "${dep}" let)
    if(at EQUAL 0 AND let EQUAL -1)
      list(APPEND offending "${dep}")
    endif()
  endforeach()
endforeach()

if(NOT found)
  message(FATAL_ERROR "Headerdeps: the probe did not read ${SOURCE_DIR}/${HEADER}")
endif()
if(offending)
  list(REMOVE_DUPLICATES offending)
  list(JOIN offending "\n  " listed)
  message(FATAL_ERROR "${HEADER} pulls in headers of ${FORBIDDEN}:\n  ${listed}")
endif()
message(STATUS "${HEADER}: no header of ${FORBIDDEN}")
