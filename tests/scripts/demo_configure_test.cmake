# The demo's build (scripts/demo: FLOATMERE_TESTS off) configures with only
# what scripts/install-deps demo installs: none of the packages and programs
# that only the tests and benchmarks need is looked for.
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${ROOT}" -B "${WORK}" -G Ninja -DFLOATMERE_TESTS=OFF
                        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
                        -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the demo's build does not configure without the tests' packages:\n${out}\n${err}")
endif()
file(READ "${WORK}/CMakeCache.txt" cache)
foreach(program FLOATMERE_NODE FLOATMERE_RUBY FLOATMERE_CLANG_FORMAT FLOATMERE_RSVG FLOATMERE_PYTHON3
                FLOATMERE_MACOS_CLANGXX)
  if(cache MATCHES "\n${program}:")
    message(FATAL_ERROR "the demo's build looks for ${program}")
  endif()
endforeach()
# The demo's package list holds what that configuration needs.
file(STRINGS "${ROOT}/scripts/install-deps" demo REGEX "^ +packages=\\(cmake ")
list(GET demo 0 demo)
string(REGEX REPLACE "[()]" " " demo " ${demo} ")
foreach(package cmake ninja-build g++ pkg-config libplist-dev nlohmann-json3-dev)
  string(FIND "${demo}" " ${package} " at)
  if(at EQUAL -1)
    message(FATAL_ERROR "scripts/install-deps demo lacks ${package}:${demo}")
  endif()
endforeach()
message("the demo's build configures with the demo's packages alone")
