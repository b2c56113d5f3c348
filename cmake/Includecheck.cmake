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
#    ROW         set for a library (not for a test program): ON and USES hold
#                the libraries its row names, each "<library>=<folder>,...",
#                joined by "|". It then also fails on a library of the row
#                that no file includes, one of ON that no header includes
#                (a header: any file but a .cpp) and a header that includes
#                one of USES (cmake/Layers.cmake, invariant 4)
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
string(REPLACE "|" ";" on "${ON}")
string(REPLACE "|" ";" uses "${USES}")

# The folders of a row's library ("<library>=<folder>,...").
function(library_folders entry name_out folders_out)
  string(REGEX MATCH "^([^=]+)=(.*)$" matched "${entry}")
  if(NOT matched)
    message(FATAL_ERROR "Includecheck: ${entry} is no <library>=<folders>")
  endif()
  set(${name_out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  string(REPLACE "," ";" lib_folders "${CMAKE_MATCH_2}")
  set(${folders_out} "${lib_folders}" PARENT_SCOPE)
endfunction()

# hidden_<folder>: the library of USES built from it.
foreach(entry IN LISTS uses)
  library_folders("${entry}" lib lib_folders)
  foreach(folder IN LISTS lib_folders)
    set(hidden_${folder} ${lib})
  endforeach()
endforeach()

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
# The folders that the headers include, and that any file includes.
set(by_headers)
set(by_any)
foreach(folder IN LISTS folders)
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp"
    "${SOURCE_DIR}/${folder}/*.def")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    set(is_header TRUE)
    if(source MATCHES "\\.cpp$")
      set(is_header FALSE)
    endif()
    foreach(line IN LISTS lines)
      if(line MATCHES "include[ \t]*\"([^\"]+)\"")
        set(included "${CMAKE_MATCH_1}")
        judging_folder("${included}" owner)
        if(owner STREQUAL "")
          continue()
        endif()
        if(NOT owner IN_LIST reach)
          list(APPEND faults "${shown}: ${included} (folder ${owner} is not below it)")
        endif()
        list(APPEND by_any ${owner})
        if(is_header)
          list(APPEND by_headers ${owner})
          if(DEFINED hidden_${owner})
            list(APPEND faults "${shown}: ${included} (a header includes ${hidden_${owner}}, \
which its row names in USES: name it in ON)")
          endif()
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

# Whether any of a library's folders is in the list.
function(includes_any lib_folders list_var out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(folder IN LISTS lib_folders)
    if(folder IN_LIST ${list_var})
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

if(ROW)
  string(REPLACE "|" ", " shown_folders "${FOLDERS}")
  foreach(kind IN ITEMS on uses)
    foreach(entry IN LISTS ${kind})
      library_folders("${entry}" lib lib_folders)
      includes_any("${lib_folders}" by_any used)
      includes_any("${lib_folders}" by_headers exposed)
      if(NOT used)
        list(APPEND faults "its row names ${lib}, which no file of ${shown_folders} includes: \
drop it from the row")
      elseif(kind STREQUAL "on" AND NOT exposed)
        list(APPEND faults "its row names ${lib} in ON, which no header of ${shown_folders} \
includes: name it in USES")
      endif()
    endforeach()
  endforeach()
endif()

if(faults)
  list(JOIN faults "\n  " listed)
  message(FATAL_ERROR "Includes that run against the floors (cmake/Layers.cmake):\n  ${listed}")
endif()
file(WRITE "${STAMP}" "")
