# Test plumbing: GoogleTest natively, and MinGW-built GoogleTest run by CTest through
# wine64 (the emulator wrapper in the build tree sets the prefix, LANG and DISPLAY).
include(CTest)
include(GoogleTest)

if(WIN32)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(gtest_library gtest)
else()
  find_package(GTest REQUIRED)
  set(gtest_library GTest::gtest)
endif()
# Every test program's main (tests/test_main.cpp): a failed set-up, or a filter that
# selects nothing, fails the program; only a case that skips itself prints the
# "[  SKIPPED ]" that CTest counts as a skip.
add_library(installer_test_main STATIC EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/test_main.cpp)
target_link_libraries(installer_test_main PUBLIC ${gtest_library})
set(INSTALLER_GTEST installer_test_main)

# add_project_test(<name> SOURCES ... [LIBS ...] [TEST_PROPERTIES ...])
# Native builds get one test executable per area; Windows builds get the same,
# discovered and run through Wine when CTest runs (never at build time, so building
# needs no Wine). The i686 build registers one CTest test per program instead,
# labelled i686-emulated, which runs each case in a process of its own
# (tools/run-gtest-cases.sh): its programs run under 32-bit Wine, itself perhaps run
# by qemu-user, and listing the cases when CTest starts would cost a process start,
# seconds there, for every program even when another label is asked for.
function(add_project_test name)
  if(INSTALLER_BENCH OR INSTALLER_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;TEST_PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${INSTALLER_GTEST})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_i686_test(${name} "${T_TEST_PROPERTIES}")
    return()
  endif()
  # A bound for a hung test, not a speed goal: under Wine on a loaded machine a test of
  # a few seconds alone has taken over 90.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES TIMEOUT 300 ${T_TEST_PROPERTIES})
endfunction()

# The cases a 32-bit program leaves out, each for a limit of the emulation or of
# Wine's 32-bit side given beside it in tests/wine/i686-exclusions.cmake.
include(${CMAKE_SOURCE_DIR}/tests/wine/i686-exclusions.cmake OPTIONAL)

function(add_i686_test name properties)
  set(filter "*")
  if(DEFINED I686_EXCLUDED_${name})
    list(JOIN I686_EXCLUDED_${name} ":" excluded)
    set(filter "*-${excluded}")
  endif()
  set(options "")
  if(name IN_LIST I686_ISOLATED_PROGRAMS)
    list(APPEND options --isolated)
  endif()
  add_test(NAME i686_${name}
           COMMAND ${CMAKE_SOURCE_DIR}/tools/run-gtest-cases.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
                   $<TARGET_FILE:${name}> ${filter} ${options}
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set(labels i686-emulated)
  if(name IN_LIST I686_CI_PROGRAMS)
    list(APPEND labels i686-ci)
  endif()
  set_tests_properties(i686_${name} PROPERTIES LABELS "${labels}" TIMEOUT 1800 ${properties})
endfunction()
