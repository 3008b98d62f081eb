# Build helpers shared by every folder. Each area folder lists its own dependencies, so an area builds and
# tests on its own and a lower layer never links a higher one.

set(QUORVEL_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/Sources)
set(QUORVEL_FIXTURES_DIR ${CMAKE_SOURCE_DIR}/Tests/Fixtures)

# quorvel_area(<target> [DEPS <targets>...])
# A static library of the .c/.cpp files in the calling folder; header-only when there are none.
function(quorvel_area name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${QUORVEL_SOURCE_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${QUORVEL_SOURCE_ROOT})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORVEL_AREAS_${QUORVEL_LAYER} ${name})
endfunction()

# Adds every sub-folder of the calling folder that has a CMakeLists.txt, in name order.
function(quorvel_add_area_folders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# quorvel_test(<target> [WIDGETS] [LIBS <targets>...] [ENV <VAR=value>...])
# A GoogleTest program of the .cpp files in the calling folder. Qt tests run offscreen. WIDGETS gives the program
# the shared main that makes a QApplication before the tests run.
function(quorvel_test name)
  cmake_parse_arguments(ARG "WIDGETS" "" "LIBS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return() # a folder whose first file is still being written
  endif()
  if(ARG_WIDGETS)
    list(APPEND sources ${CMAKE_SOURCE_DIR}/Tests/Support/WidgetsTestMain.cpp)
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} QuorvelTestPaths GTest::gtest GTest::gmock GTest::gtest_main
    Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/Tests ${QUORVEL_SOURCE_ROOT})
  target_link_options(${name} PRIVATE ${QUORVEL_TEST_LINK_OPTIONS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}" TIMEOUT 300)
endfunction()

# quorvel_bus_test(<target> <test> [LIBS <targets>...] [ENV <VAR=value>...])
# A GoogleTest program of the .cpp files in the calling folder, run whole as the one test <test> under
# dbus-run-session, so that it talks only to a private session bus, never to the user's own.
function(quorvel_bus_test name test)
  cmake_parse_arguments(ARG "" "" "LIBS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} QuorvelTestPaths GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/Tests ${QUORVEL_SOURCE_ROOT})
  target_link_options(${name} PRIVATE ${QUORVEL_TEST_LINK_OPTIONS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${test} COMMAND /usr/bin/dbus-run-session -- $<TARGET_FILE:${name}>)
  set_tests_properties(${test} PROPERTIES TIMEOUT 120 ENVIRONMENT "${ARG_ENV}")
endfunction()

# quorvel_benchmark(<target> [LIBS <targets>...]): a Google Benchmark program, built by `make bench` only.
function(quorvel_benchmark name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} EXCLUDE_FROM_ALL ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} QuorvelTestPaths benchmark::benchmark Threads::Threads)
  target_include_directories(${name} PRIVATE ${QUORVEL_SOURCE_ROOT} ${CMAKE_SOURCE_DIR}/Tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
  add_dependencies(benchmarks ${name})
endfunction()

# quorvel_devtool(<target> [LIBS <targets>...]): a developer command, not part of the bundle, built by
# `make tools` (the target devtools) and by the tests that run it, not by every build.
function(quorvel_devtool name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} EXCLUDE_FROM_ALL ${sources})
  add_dependencies(devtools ${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Threads::Threads)
  target_include_directories(${name} PRIVATE ${QUORVEL_SOURCE_ROOT})
  target_compile_definitions(${name} PRIVATE QUORVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUORVEL_DEV_BIN})
endfunction()

# The team stamped into our programs' identity notes. The helper serves only programs carrying its own team;
# a build configured with an empty team stamps nothing, so its app and helper pair with nothing.
set(QUORVEL_TEAM "QRVL7K2M9D" CACHE STRING "Team stamped into the identity note of our programs (empty: none)")
if(NOT QUORVEL_TEAM STREQUAL "" AND NOT QUORVEL_TEAM MATCHES "^[A-Za-z0-9.-]+$")
  message(FATAL_ERROR "QUORVEL_TEAM may hold only letters, digits, '.' and '-'")
endif()

# quorvel_stamp_identity(<target> <identifier>): stamps the identity note (team and identifier) into an
# executable. See Sources/QuorvelShared/IdentityNote.hpp.
function(quorvel_stamp_identity target identifier)
  if(QUORVEL_TEAM STREQUAL "")
    return()
  endif()
  set(QUORVEL_STAMP_IDENTIFIER ${identifier})
  set(stamp ${CMAKE_BINARY_DIR}/identity/${target}.c)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/IdentityStamp.c.in ${stamp} @ONLY)
  target_sources(${target} PRIVATE ${stamp})
endfunction()
