# Runs one scenario with floatmere-sim and checks its exit status (and, when
# the script names them, a text on standard error and a pattern that standard
# output must match; "." also matches a line feed). The script states what it
# expects in comment lines at its top:
#   # exit: 2
#   # stderr: unknown command
#   # stdout: launched.*after launch
set(expected_exit 0)
set(expected_stderr "")
set(expected_stdout "")
set(format text)
file(STRINGS "${SCRIPT}" header LIMIT_COUNT 8)
foreach(line ${header})
  if(line MATCHES "^# exit: ([0-9]+)")
    set(expected_exit ${CMAKE_MATCH_1})
  elseif(line MATCHES "^# stderr: (.*)$")
    set(expected_stderr "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^# stdout: (.*)$")
    set(expected_stdout "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^# format: (text|json)")
    set(format ${CMAKE_MATCH_1})
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${SIM}" --format ${format} --home "${WORK}/home" "${SCRIPT}"
                WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
# A sanitizer's report fails the scenario whatever the exit status:
# AddressSanitizer exits with 1, as a failed expectation does.
if(err MATCHES "Sanitizer")
  message(FATAL_ERROR "a sanitizer reported:\n${err}")
endif()
if(NOT status STREQUAL expected_exit)
  message(FATAL_ERROR "exit status ${status}, expected ${expected_exit}\n${err}")
endif()
if(expected_stderr AND NOT err MATCHES "${expected_stderr}")
  message(FATAL_ERROR "standard error lacks \"${expected_stderr}\":\n${err}")
endif()
if(expected_stdout AND NOT out MATCHES "${expected_stdout}")
  message(FATAL_ERROR "standard output does not match \"${expected_stdout}\"")
endif()
if(format STREQUAL json)
  # Every line of standard output is one JSON object.
  string(REPLACE "\n" ";" lines "${out}")
  foreach(l ${lines})
    if(NOT l STREQUAL "")
      string(JSON kind ERROR_VARIABLE jerr GET "${l}" print)
      if(jerr)
        message(FATAL_ERROR "not a JSON print object: ${l}")
      endif()
    endif()
  endforeach()
endif()
