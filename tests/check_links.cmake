# Fails when the extension host, lib/ or the simulated desktop links the
# application's logic (floatmere_app), directly or through another library:
# they need only the seam and its value types (floatmere_core), and a fault
# the logic shares with the fake would pass every test.
#
# LINKS: a file that sets "links:TARGET" to what each target of the build
# links itself, as the build's configuration wrote it.
cmake_minimum_required(VERSION 3.20)
include(${LINKS})
set(bad "")
foreach(checked floatmere_lib floatmere_extension floatmere_host floatmere_sim)
  # Every target reached, breadth first, each with the way it is reached.
  set(todo ${checked})
  set(way_${checked} ${checked})
  set(seen ${checked})
  while(todo)
    list(POP_FRONT todo t)
    foreach(l IN LISTS "links:${t}")
      if(NOT l IN_LIST seen)
        list(APPEND seen ${l})
        list(APPEND todo ${l})
        set(way_${l} "${way_${t}} -> ${l}")
      endif()
    endforeach()
  endwhile()
  if(floatmere_app IN_LIST seen)
    list(APPEND bad "${way_floatmere_app}")
  endif()
endforeach()

if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "the application's logic is linked where it must not be:\n${text}")
endif()
message(STATUS "the extension host, lib/ and the simulated desktop link no floatmere_app")
