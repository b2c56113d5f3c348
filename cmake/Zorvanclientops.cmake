# Writes the remote client's list of operations from the archive interface:
# each row of components/data/Zorvanarchiveops.def again, with the names of its
# parameters added, so that an override can pass them on:
#   ZORVAN_OP(pos, id, name, result, (args), qual, kind)
#   -> ZORVAN_CLIENT_OP(pos, id, name, result, (args), qual, (names))
# (the kind goes to the declarations, which Zorvanclient.h takes from the
# table itself).
# A parameter's name is the last word of its declaration; a comma inside
# template brackets does not split parameters.
# cmake -DIN=<def> -DOUT=<inc> -P Zorvanclientops.cmake
file(STRINGS "${IN}" lines REGEX "^ZORVAN_OP\\(")
set(out "// Generated from ${IN} by cmake/Zorvanclientops.cmake; do not edit.\n")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^ZORVAN_OP\\(([0-9]+), ([A-Za-z0-9_]+), ([A-Za-z0-9_]+), ([^,]+), \\((.*)\\), (const)?, (write)?\\)$")
    message(FATAL_ERROR "unreadable row: ${line}")
  endif()
  set(pos "${CMAKE_MATCH_1}")
  set(id "${CMAKE_MATCH_2}")
  set(name "${CMAKE_MATCH_3}")
  set(result "${CMAKE_MATCH_4}")
  set(args "${CMAKE_MATCH_5}")
  set(qual "${CMAKE_MATCH_6}")
  # The definitions repeat no default, and a parameter's name stays its last word.
  string(REGEX REPLACE " *ZORVAN_DEFAULT\\([^)]*\\)" "" args "${args}")
  string(REGEX REPLACE "<[^>]*>" "<>" flat "${args}")
  string(REPLACE "," ";" params "${flat}")
  set(names "")
  foreach(param IN LISTS params)
    string(STRIP "${param}" param)
    if(param STREQUAL "")
      continue()
    endif()
    if(NOT param MATCHES "([A-Za-z_][A-Za-z0-9_]*)$")
      message(FATAL_ERROR "parameter without a name in: ${line}")
    endif()
    list(APPEND names "${CMAKE_MATCH_1}")
  endforeach()
  list(JOIN names ", " joined)
  string(APPEND out "ZORVAN_CLIENT_OP(${pos}, ${id}, ${name}, ${result}, (${args}), ${qual}, (${joined}))\n")
endforeach()
file(WRITE "${OUT}.tmp" "${out}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
