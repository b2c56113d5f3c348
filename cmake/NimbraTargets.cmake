# Small helpers shared by the folder CMakeLists.

# NIMBRA_HANG_SECONDS: how long a test waits for something before it calls the
# wait a hang (ten minutes). It is read from the line of
# tests/support/Hangbound.h that the tests' own waits use, so both keep one
# number; the ctest entries that run cmake or build a tree take it as their
# TIMEOUT, and ctest's --timeout in ./test.sh stays the outer bound.
set(hang_header "${PROJECT_SOURCE_DIR}/tests/support/Hangbound.h")
file(STRINGS "${hang_header}" hang_line REGEX "kHangBound\\{[0-9]+\\}")
if(NOT hang_line MATCHES "kHangBound\\{([0-9]+)\\}")
  message(FATAL_ERROR "${hang_header} has no line with kHangBound{<seconds>}")
endif()
set(NIMBRA_HANG_SECONDS ${CMAKE_MATCH_1})
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${hang_header}")

# nimbra_library(<target> [SHARED] [SOURCES <files...>] [DEPS <outside targets...>])
# Builds every .cpp of the library's folders (cmake/Layers.cmake; non-recursive)
# into one library whose headers are included as "<folder>/<Unit>.h" from the
# repository root. It links the libraries its row names, those of ON public
# and those of USES private, and DEPS, the packages from outside the house,
# public (a package its headers do not include is linked PRIVATE in its
# folder's CMakeLists); a build step checks its includes against its row
# (nimbra_include_check).
function(nimbra_library target)
  cmake_parse_arguments(ARG "SHARED" "" "DEPS;SOURCES" ${ARGN})
  if(NOT target IN_LIST NIMBRA_LAYERS)
    message(FATAL_ERROR "nimbra_library: ${target} has no row in cmake/Layers.cmake")
  endif()
  # A library is made in one of its own folders, from their sources
  # (invariant 1 of cmake/Layers.cmake).
  file(RELATIVE_PATH here "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT here IN_LIST NIMBRA_LAYER_${target}_FOLDERS)
    message(FATAL_ERROR "nimbra_library: ${target} is made in ${here}, which is not one of "
      "its folders (${NIMBRA_LAYER_${target}_FOLDERS}) in cmake/Layers.cmake")
  endif()
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source_dir "${source}" ABSOLUTE)
    get_filename_component(source_dir "${source_dir}" DIRECTORY)
    file(RELATIVE_PATH source_dir "${PROJECT_SOURCE_DIR}" "${source_dir}")
    if(NOT source_dir IN_LIST NIMBRA_LAYER_${target}_FOLDERS)
      message(FATAL_ERROR "nimbra_library: ${target} is built from ${source}, in ${source_dir}, "
        "which is not one of its folders in cmake/Layers.cmake")
    endif()
  endforeach()
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    set(sources)
    foreach(folder IN LISTS NIMBRA_LAYER_${target}_FOLDERS)
      file(GLOB folder_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
      list(APPEND sources ${folder_sources})
    endforeach()
  endif()
  if(ARG_SHARED)
    add_library(${target} SHARED ${sources})
  else()
    add_library(${target} STATIC ${sources})
  endif()
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${NIMBRA_LAYER_${target}_ON} ${ARG_DEPS}
    PRIVATE ${NIMBRA_LAYER_${target}_USES})
  # Each library the row names, as "<library>=<folder>,<folder>".
  foreach(kind ON USES)
    set(named_${kind})
    foreach(lib IN LISTS NIMBRA_LAYER_${target}_${kind})
      string(JOIN "," lib_folders ${NIMBRA_LAYER_${lib}_FOLDERS})
      list(APPEND named_${kind} "${lib}=${lib_folders}")
    endforeach()
  endforeach()
  nimbra_include_check(${target} FOLDERS ${NIMBRA_LAYER_${target}_FOLDERS}
    REACH ${NIMBRA_LAYER_${target}_REACH} KNOWN ${NIMBRA_LAYER_FOLDERS} "tests"
    QT ${NIMBRA_LAYER_${target}_QT} ROW ON ${named_ON} USES ${named_USES})
endfunction()

# nimbra_include_check(<target> FOLDERS <f...> REACH <f...> KNOWN <f...> QT <level>
#                      [ROW ON <lib=folders...> USES <lib=folders...>])
# A build step before <target>: cmake/Includecheck.cmake reads the includes
# of FOLDERS' sources and fails the build on one that runs against the floors;
# with ROW (a library, not a test program), also on a row that does not name
# exactly what they include.
function(nimbra_include_check target)
  cmake_parse_arguments(ARG "ROW" "QT" "FOLDERS;REACH;KNOWN;ON;USES" ${ARGN})
  set(read)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB folder_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.h"
      "${PROJECT_SOURCE_DIR}/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/${folder}/*.def")
    list(APPEND read ${folder_files})
  endforeach()
  string(JOIN "|" folders ${ARG_FOLDERS})
  string(JOIN "|" reach ${ARG_REACH})
  string(JOIN "|" known ${ARG_KNOWN})
  set(row)
  if(ARG_ROW)
    string(JOIN "|" on ${ARG_ON})
    string(JOIN "|" uses ${ARG_USES})
    set(row "-DROW=ON" "-DON=${on}" "-DUSES=${uses}")
  endif()
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.includes")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DFOLDERS=${folders}"
      "-DREACH=${reach}" "-DKNOWN=${known}" "-DQT=${ARG_QT}" ${row} "-DSTAMP=${stamp}"
      -P "${PROJECT_SOURCE_DIR}/cmake/Includecheck.cmake"
    DEPENDS ${read} "${PROJECT_SOURCE_DIR}/cmake/Includecheck.cmake"
      "${PROJECT_SOURCE_DIR}/cmake/Layers.cmake"
    COMMENT "Checking the includes of ${target} against its floor"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_includes)
endfunction()

# The test folder that mirrors a library folder: tests/<folder>, platform/
# dropped.
function(nimbra_test_folder folder out)
  string(REGEX REPLACE "^platform/" "" mirrored "${folder}")
  set(${out} "tests/${mirrored}" PARENT_SCOPE)
endfunction()

# nimbra_test_suite(<name> DEPS <targets...> [ENV <k=v>] [RUN_ENV <k=v...>] [BATCH <n>]
#                   [SUITE_BATCH <Suite=n...>])
# One GoogleTest executable from tests/<folder>/*Test.cpp plus the shared support
# files, registered with ctest in batches of a suite's cases (Gtestbatches.cmake),
# each labelled with the executable's name. ENV is one variable of each batch
# run; RUN_ENV variables reach the program through env(1) at every start, the
# test listing at build time included, for objects built before main. BATCH,
# for programs whose cases each take seconds, is fewer than NIMBRA_TEST_BATCH;
# SUITE_BATCH gives single suites of costly cases a batch size of their own,
# so that no batch runs for more than some 20 s on a loaded machine.
set(NIMBRA_TEST_BATCH 8 CACHE STRING "Test cases of one suite that one ctest test runs at most")
function(nimbra_test_suite name)
  cmake_parse_arguments(ARG "" "BATCH" "DEPS;ENV;RUN_ENV;SUITE_BATCH" ${ARGN})
  if(NOT ARG_BATCH)
    set(ARG_BATCH ${NIMBRA_TEST_BATCH})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  # A test folder reaches the folders of its libraries and of every library
  # under them, the shared fixtures, the test folders of those libraries and
  # the library it mirrors.
  file(RELATIVE_PATH own "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  set(reach ${own} tests/support)
  foreach(dep IN LISTS ARG_DEPS)
    foreach(folder IN LISTS NIMBRA_LAYER_${dep}_BELOW)
      nimbra_test_folder(${folder} test_folder)
      list(APPEND reach ${folder} ${test_folder})
    endforeach()
  endforeach()
  set(known ${NIMBRA_LAYER_FOLDERS} tests/support)
  foreach(folder IN LISTS NIMBRA_LAYER_FOLDERS)
    nimbra_test_folder(${folder} test_folder)
    list(APPEND known ${test_folder})
    # The headers of the library it tests, also one it loads at run time.
    if(test_folder STREQUAL own)
      list(APPEND reach ${folder})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES reach)
  nimbra_include_check(${name} FOLDERS ${own} REACH ${reach} KNOWN ${known} QT gui)
  set(launcher)
  if(ARG_RUN_ENV)
    find_program(ENV_PROGRAM env REQUIRED)
    set(launcher "${ENV_PROGRAM}" ${ARG_RUN_ENV})
  endif()
  # The batches are listed from the linked program, so a new case needs no
  # new configure; ctest reads the list through the include file, which
  # stands in a failing test for a program that was never built.
  set(batches "${CMAKE_CURRENT_BINARY_DIR}/${name}_batches.cmake")
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  string(JOIN "|" launcher_text ${launcher})
  string(JOIN "|" env_text ${ARG_ENV})
  string(JOIN "|" suite_batch_text ${ARG_SUITE_BATCH})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND "${CMAKE_COMMAND}"
      "-DPROGRAM=$<TARGET_FILE:${name}>"
      "-DLAUNCHER=${launcher_text}"
      "-DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}"
      "-DENV=${env_text}"
      "-DLABEL=${name}"
      "-DBATCH=${ARG_BATCH}"
      "-DSUITE_BATCH=${suite_batch_text}"
      "-DHANG=${NIMBRA_HANG_SECONDS}"
      "-DOUT=${batches}"
      -P "${PROJECT_SOURCE_DIR}/cmake/Gtestbatches.cmake"
    BYPRODUCTS "${batches}"
    VERBATIM)
  file(WRITE "${include}"
    "if(EXISTS [==[${batches}]==])\n"
    "  include([==[${batches}]==])\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()
