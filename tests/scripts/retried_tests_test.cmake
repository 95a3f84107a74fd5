# scripts/retried-tests.sh names the tests that passed only on ctest's retry,
# read from the log of a real ctest run (so a change in ctest's log shows
# here, not as a summary that names nothing): a small project with a test
# that fails once, one that always fails, one that passes and one whose
# output reads like a passed run of the failing one, run twice with
# `--repeat until-pass:2` as `make test` runs it.
#
#   cmake -DSOURCE=<source tree> -DWORK=<scratch folder> -DCTEST=<ctest> -P retried_tests_test.cmake
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/project")
set(dashes "----------------------------------------------------------")
file(WRITE "${WORK}/project/CMakeLists.txt" "
cmake_minimum_required(VERSION 3.20)
project(retries NONE)
enable_testing()
add_test(NAME Suite.FailsOnce/1 COMMAND sh -c \"[ -e '${WORK}/failed' ] || { touch '${WORK}/failed'; exit 1; }\")
add_test(NAME Suite.AlwaysFails COMMAND false)
add_test(NAME Suite.Passes COMMAND true)
add_test(NAME Suite.SaysAnotherPassed COMMAND printf \"%s\\\\n\" ${dashes} \"Test Passed.\" \"\\\"Suite.AlwaysFails\\\" end time: now\")
")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK}/project" -B "${WORK}/build"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the small project failed:\n${out}")
endif()

function(run_and_summarise summary)
  execute_process(COMMAND "${CTEST}" -j 4 --repeat until-pass:2 WORKING_DIRECTORY "${WORK}/build"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0)
    message(FATAL_ERROR "ctest passed with a test that always fails:\n${out}")
  endif()
  execute_process(COMMAND bash "${SOURCE}/scripts/retried-tests.sh" WORKING_DIRECTORY "${WORK}/build"
                  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE text)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "retried-tests.sh ended with status ${status}:\n${text}")
  endif()
  set(${summary} "${text}" PARENT_SCOPE)
endfunction()

run_and_summarise(first)
set(expected "
Passed only on a retry (1; the output of their failed runs is in Testing/Temporary/LastTest.log):
    Suite.FailsOnce/1
")
if(NOT first STREQUAL expected)
  message(FATAL_ERROR "the run with a test that failed once says:\n[${first}]\nnot:\n[${expected}]")
endif()

# Run again, every test passes or fails on its first run: nothing to name.
run_and_summarise(second)
if(NOT second STREQUAL "")
  message(FATAL_ERROR "the run without a retried test that passed says:\n[${second}]")
endif()
file(REMOVE_RECURSE "${WORK}")
