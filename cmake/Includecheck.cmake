# Includecheck: run at build time (cmake -P) over the sources of one library
# or test program. Fails, naming each line, when a source includes a header
# of a folder it may not reach, or a Qt header beyond what its floor allows
# (cmake/Layers.cmake draws the floors).
#
# -D SOURCE_DIR  the repository root
#    FOLDERS     the folders whose sources are read, joined by "|"
#    REACH       the folders their quoted includes may name, joined by "|"
#    KNOWN       every folder an include is judged against, joined by "|";
#                an include of any other folder (generated files, third-party
#                headers) is not judged
#    QT          none, core or gui: the most of Qt an angle include may name
#    STAMP       written when every include passes
cmake_minimum_required(VERSION 3.25)
foreach(var SOURCE_DIR FOLDERS REACH KNOWN QT STAMP)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "Includecheck: ${var} is not set")
  endif()
endforeach()
string(REPLACE "|" ";" folders "${FOLDERS}")
string(REPLACE "|" ";" reach "${REACH}")
string(REPLACE "|" ";" known "${KNOWN}")

# The folder that judges an include: the nearest known folder holding it.
function(judging_folder path out)
  get_filename_component(dir "${path}" DIRECTORY)
  while(NOT dir STREQUAL "")
    if(dir IN_LIST known)
      set(${out} "${dir}" PARENT_SCOPE)
      return()
    endif()
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

set(faults)
foreach(folder IN LISTS folders)
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp"
    "${SOURCE_DIR}/${folder}/*.def")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    foreach(line IN LISTS lines)
      if(line MATCHES "include[ \t]*\"([^\"]+)\"")
        judging_folder("${CMAKE_MATCH_1}" owner)
        if(NOT owner STREQUAL "" AND NOT owner IN_LIST reach)
          list(APPEND faults "${shown}: ${CMAKE_MATCH_1} (folder ${owner} is not below it)")
        endif()
      elseif(line MATCHES "include[ \t]*<(Q[^>]*)>")
        set(header "${CMAKE_MATCH_1}")
        if(QT STREQUAL "none")
          list(APPEND faults "${shown}: <${header}> (no Qt on this floor)")
        elseif(QT STREQUAL "core" AND header MATCHES "^Qt(Gui|Widgets|PrintSupport|Test)/")
          list(APPEND faults "${shown}: <${header}> (QtCore at most on this floor)")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " listed)
  message(FATAL_ERROR "Includes that run against the floors:\n  ${listed}")
endif()
file(WRITE "${STAMP}" "")
