# One process per test suite instead of one per test (SORVANE_TEST_BATCHES, off by default).
#
# Each GoogleTest case normally runs in a process of its own (gtest_discover_tests). Starting a
# Qt test program costs 0.1-0.2 s of CPU before its first line runs (the Qt libraries mapped and
# relocated), against some 10-40 ms for most cases: run one by one, the start-ups are about half
# of the whole suite's time. With this option each suite of a program (every case of one fixture
# or TEST name) is one ctest test, named after the suite, run as `program --gtest_filter=Suite.*`
# (the cases of a suite in one process, one after the other, in their order). A failing case is
# named in the test's output. `ctest -R` then selects suites, not single cases.
option(SORVANE_TEST_BATCHES "One ctest test per GoogleTest suite (one process for its cases)" OFF)

# Registers the suites of PROGRAM when ctest starts, as gtest_discover_tests(... PRE_TEST) does for
# the cases: the program lists them then, so a build that adds a suite needs no new configure.
function(sorvane_discover_test_suites program working_directory environment)
  set(_list_file ${CMAKE_CURRENT_BINARY_DIR}/${program}_suites.cmake)
  file(GENERATE OUTPUT ${_list_file} CONTENT "\
set(_program \"$<TARGET_FILE:${program}>\")
if(NOT EXISTS \"\${_program}\")
  add_test([=[${program}_NOT_BUILT]=] [=[${program}_NOT_BUILT]=])
  return()
endif()
execute_process(COMMAND \"\${_program}\" --gtest_list_tests WORKING_DIRECTORY [=[${working_directory}]=]
                OUTPUT_VARIABLE _listed RESULT_VARIABLE _status TIMEOUT 60)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR \"\${_program} --gtest_list_tests failed (\${_status})\")
endif()
string(REPLACE \"\\n\" \";\" _lines \"\${_listed}\")
foreach(_line IN LISTS _lines)
  # A suite's line: its name and a dot at the start (a typed suite adds a comment); its cases
  # follow, indented.
  if(_line MATCHES \"^([A-Za-z0-9_/]+)\\\\.( |$)\")
    add_test(\"\${CMAKE_MATCH_1}\" \"\${_program}\" \"--gtest_filter=\${CMAKE_MATCH_1}.*\")
    set_tests_properties(\"\${CMAKE_MATCH_1}\" PROPERTIES WORKING_DIRECTORY [=[${working_directory}]=]
                         ENVIRONMENT [=[${environment}]=])
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_list_file})
endfunction()
