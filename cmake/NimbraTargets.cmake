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

# nimbra_test_suite(<name> DEPS <targets...> [ENV <k=v>] [RUN_ENV <k=v...>])
# One GoogleTest executable from tests/<folder>/*Test.cpp plus the shared support
# files, registered with ctest test by test. ENV is one variable of each test
# run; RUN_ENV variables reach the program through env(1) at every start, the
# test listing at build time included, for objects built before main.
function(nimbra_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS;ENV;RUN_ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_RUN_ENV)
    find_program(ENV_PROGRAM env REQUIRED)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ENV_PROGRAM};${ARG_RUN_ENV}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${ARG_ENV}")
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
