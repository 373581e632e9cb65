# Fails when a C++ or Objective-C++ source of the project is not laid out as
# .clang-format says (the declared Apple API and the npm packages excepted).
execute_process(COMMAND git -C "${ROOT}" ls-files -- "*.cpp" "*.hpp" "*.mm" "*.h"
                OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  # Not a checkout: every source below the root.
  file(GLOB_RECURSE listed RELATIVE "${ROOT}" "${ROOT}/*.cpp" "${ROOT}/*.hpp" "${ROOT}/*.mm" "${ROOT}/*.h")
  list(JOIN listed "\n" listed)
endif()
string(REPLACE "\n" ";" files "${listed}")
set(sources "")
foreach(f ${files})
  if(f AND NOT f MATCHES "^(platform/macos/sdk/|build|node_modules/)|/node_modules/")
    list(APPEND sources "${ROOT}/${f}")
  endif()
endforeach()
execute_process(COMMAND "${CLANG_FORMAT}" --style=file --dry-run --Werror ${sources}
                RESULT_VARIABLE status ERROR_VARIABLE report)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "not formatted (run clang-format -i on these):\n${report}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources formatted")
