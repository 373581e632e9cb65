# One smoke run of a fuzz target: every seed, then mutations from a fixed
# seed, RUNS inputs in all, with the libFuzzer OPTIONS given. New inputs go to WORK/new (emptied first), never
# into the seed folders. Fails when the target crashes, leaks, hangs or a
# sanitizer reports.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/new")
execute_process(COMMAND "${FUZZER}" -runs=${RUNS} -seed=1 -timeout=60 -rss_limit_mb=2048
                        -artifact_prefix=${WORK}/ ${OPTIONS}
                        "${WORK}/new" ${SEEDS}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${status}):\n${err}")
endif()
string(REGEX MATCH "Done [0-9]+ runs in [0-9]+ second" done "${err}")
message("${done}")
