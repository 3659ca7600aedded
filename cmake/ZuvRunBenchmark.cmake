# Runs one benchmark program once, briefly, and fails when it does not end
# well: it exits with an error, aborts, outlives LIMIT seconds, writes no
# results, or reports a benchmark that skipped with an error (such a program
# still exits 0, so its JSON results are read).
#
#   cmake -DPROGRAM=<file> -DOUT=<json file> -DLIMIT=<seconds> -P ZuvRunBenchmark.cmake

foreach(variable PROGRAM OUT LIMIT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "ZuvRunBenchmark: ${variable} is not set")
  endif()
endforeach()

file(REMOVE ${OUT})
get_filename_component(folder ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
# The version of Google Benchmark that Debian 12 ships takes the minimum time
# as a plain number of seconds.
execute_process(
  COMMAND ${PROGRAM} --benchmark_min_time=0.01 --benchmark_out=${OUT} --benchmark_out_format=json
  TIMEOUT ${LIMIT}
  RESULT_VARIABLE result)
if(NOT result STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} failed: ${result}")
endif()
if(NOT EXISTS ${OUT})
  message(FATAL_ERROR "${PROGRAM} wrote no results to ${OUT}")
endif()

file(READ ${OUT} results)
string(JSON count ERROR_VARIABLE problem LENGTH "${results}" benchmarks)
if(problem OR count EQUAL 0)
  message(FATAL_ERROR "${OUT} lists no benchmarks ${problem}")
endif()
math(EXPR last "${count} - 1")
set(errors "")
foreach(i RANGE ${last})
  string(JSON failed ERROR_VARIABLE absent GET "${results}" benchmarks ${i} error_occurred)
  if(NOT absent AND failed)
    string(JSON name GET "${results}" benchmarks ${i} name)
    string(JSON why ERROR_VARIABLE absent GET "${results}" benchmarks ${i} error_message)
    string(APPEND errors "\n  ${name}: ${why}")
  endif()
endforeach()
if(errors)
  message(FATAL_ERROR "${PROGRAM} reported errors:${errors}")
endif()
message(STATUS "${count} benchmark results, none with an error")
