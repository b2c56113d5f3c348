# Small helpers shared by the folder CMakeLists.

# nimbra_library(<target> [STATIC|SHARED] DEPS <targets...>)
# Builds every .cpp of the calling folder (non-recursive) into one library whose
# headers are included as "<folder>/<Unit>.h" from the repository root.
function(nimbra_library target)
  cmake_parse_arguments(ARG "SHARED" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  if(ARG_SHARED)
    add_library(${target} SHARED ${sources})
  else()
    add_library(${target} STATIC ${sources})
  endif()
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# nimbra_test_suite(<name> DEPS <targets...> [ENV <k=v>] [RUN_ENV <k=v...>] [BATCH <n>])
# One GoogleTest executable from tests/<folder>/*Test.cpp plus the shared support
# files, registered with ctest in batches of a suite's cases (Gtestbatches.cmake),
# each labelled with the executable's name. ENV is one variable of each batch
# run; RUN_ENV variables reach the program through env(1) at every start, the
# test listing at build time included, for objects built before main. BATCH,
# for suites whose cases each take seconds, is fewer than NIMBRA_TEST_BATCH.
set(NIMBRA_TEST_BATCH 8 CACHE STRING "Test cases of one suite that one ctest test runs at most")
function(nimbra_test_suite name)
  cmake_parse_arguments(ARG "" "BATCH" "DEPS;ENV;RUN_ENV" ${ARGN})
  if(NOT ARG_BATCH)
    set(ARG_BATCH ${NIMBRA_TEST_BATCH})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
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
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND "${CMAKE_COMMAND}"
      "-DPROGRAM=$<TARGET_FILE:${name}>"
      "-DLAUNCHER=${launcher_text}"
      "-DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}"
      "-DENV=${env_text}"
      "-DLABEL=${name}"
      "-DBATCH=${ARG_BATCH}"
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

# nimbra_split_units(<core_var> <rest_var> UNITS <unit names...>)
# For a folder that builds two libraries: <core_var> gets the listed units'
# .cpp files, <rest_var> every other .cpp of the calling folder.
function(nimbra_split_units core_var rest_var)
  cmake_parse_arguments(ARG "" "" "UNITS" ${ARGN})
  set(core)
  foreach(unit IN LISTS ARG_UNITS)
    list(APPEND core "${CMAKE_CURRENT_SOURCE_DIR}/${unit}.cpp")
  endforeach()
  file(GLOB rest CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(REMOVE_ITEM rest ${core})
  set(${core_var} ${core} PARENT_SCOPE)
  set(${rest_var} ${rest} PARENT_SCOPE)
endfunction()
