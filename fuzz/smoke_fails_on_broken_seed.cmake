# The smoke run must fail, with the sanitizer's report, when one seed crashes
# the target; and pass on the same target without that seed.
set(seeds "${WORK}/seeds")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${seeds}")
file(WRITE "${seeds}/harmless" "a seed like any other")
set(smoke ${CMAKE_COMMAND} -DFUZZER=${FUZZER} -DRUNS=50 -DSEEDS=${seeds} -DWORK=${WORK}/run -P ${SMOKE})

execute_process(COMMAND ${smoke} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the smoke run failed without a broken seed:\n${err}")
endif()

file(WRITE "${seeds}/broken" "broken seed")
execute_process(COMMAND ${smoke} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
  message(FATAL_ERROR "the smoke run passed on a broken seed")
endif()
if(NOT err MATCHES "AddressSanitizer: heap-buffer-overflow")
  message(FATAL_ERROR "the smoke run failed without the sanitizer's report:\n${err}")
endif()
