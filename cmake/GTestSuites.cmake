# Script mode, run after a test program is built: lists the program's test
# suites (--gtest_list_tests) and writes OUTPUT, a CTest file with one test
# per suite, running that suite's tests in one process (suites that need a
# real X server left out).
#
#   -D EXECUTABLE=<test program> -D OUTPUT=<file> -D WORKING_DIRECTORY=<dir>
#   -D ENVIRONMENT=<VAR=value;...>
#   -D THREADED=<regular expression>   suites whose whole name it matches
#                                      get the label "threads"
#
# A process per test spent most of the suite's time starting processes (Qt,
# fonts, the resources); a suite's tests share their fixture and are written
# to run one after another, as the framework runs them.
execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE _listing
  ERROR_VARIABLE _errors
  RESULT_VARIABLE _result
  TIMEOUT 60)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} could not list its tests (${_result}):\n${_listing}\n${_errors}")
endif()

# Suite lines start in the first column ("Suite." or "Prefix/Suite/0.  #
# TypeParam = ..."); the tests under them are indented.
string(REGEX MATCHALL "(^|\n)[^ \n#][^ \n.]*\\." _lines "${_listing}")
set(_suites "")
foreach(_line IN LISTS _lines)
  string(REGEX REPLACE "^\n" "" _line "${_line}")
  string(REGEX REPLACE "\\.$" "" _suite "${_line}")
  list(APPEND _suites "${_suite}")
endforeach()
list(REMOVE_DUPLICATES _suites)
# Suites named ...UnderX need a real X server: their own scripts run them
# under Xvfb, so they are not listed here.
list(FILTER _suites EXCLUDE REGEX "UnderX$")
if(NOT _suites)
  message(FATAL_ERROR "${EXECUTABLE} lists no test suite:\n${_listing}")
endif()

set(_out "# Generated from ${EXECUTABLE} --gtest_list_tests: one test per suite.\n")
foreach(_suite IN LISTS _suites)
  set(_labels "")
  if(THREADED AND _suite MATCHES "^(${THREADED})$")
    set(_labels " LABELS threads")
  endif()
  string(APPEND _out
    "add_test([=[${_suite}]=] [==[${EXECUTABLE}]==] [==[--gtest_filter=${_suite}.*]==] --gtest_also_run_disabled_tests)\n"
    "set_tests_properties([=[${_suite}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " ENVIRONMENT [==[${ENVIRONMENT}]==]${_labels})\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${_out}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
