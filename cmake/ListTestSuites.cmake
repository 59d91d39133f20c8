# Run after a test program is linked (cmake -P): lists its tests and writes
# OUT, which CTest includes, with one test per suite: the program run with
# that suite's filter, through WRAPPER. A process per test spent more on
# starting and ending the program (its Qt application, an X server of its
# own, the sanitizers' set-up and leak check) than on many tests themselves.
#   -D PROGRAM=... -D OUT=... -D WRAPPER=... -D WORKING_DIR=...
#   -D ENVIRONMENT=A=1|B=2 (| for ;, which a command line splits on)
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}"
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()
string(REPLACE "|" ";" environment "${ENVIRONMENT}")
# A comment that gtest prints after a parameter's test may hold a
# semicolon; lines are matched whole, so a piece of one counts nowhere.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(suite AND line MATCHES "^  [A-Za-z_][A-Za-z0-9_/]*( +#.*)?$")
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${PROGRAM} lists no test")
endif()
set(content "")
foreach(suite IN LISTS suites)
  # The run-tests limit of 300 s is for one test; a suite has a minute for
  # each of its tests, and never less than that.
  math(EXPR timeout "${count_${suite}} * 60")
  if(timeout LESS 300)
    set(timeout 300)
  endif()
  string(APPEND content
    "add_test([==[${suite}]==] [==[${WRAPPER}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
    " ENVIRONMENT [==[${environment}]==] SKIP_RETURN_CODE 77 TIMEOUT ${timeout})\n")
endforeach()
file(WRITE "${OUT}" "${content}")
