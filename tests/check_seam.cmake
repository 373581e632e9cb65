# Fails when the logic includes a platform header, or when the simulated
# desktop leans on the logic it stands in for.
#
# The application's logic and the Safari handler's portable part reach the
# system only through app/core/platform.hpp. The simulated desktop implements
# that seam and may use its value types (app/core), never the application's
# own code: a fault shared by both sides would pass every test. The same holds
# for what it shares with the macOS backend (platform/shared).
set(bad "")

file(GLOB_RECURSE logic "${ROOT}/app/*.hpp" "${ROOT}/app/*.cpp"
     "${ROOT}/host/safari_web_extension_handler.hpp" "${ROOT}/host/safari_web_extension_handler.cpp")
foreach(f ${logic})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*(include|import)")
  foreach(l ${lines})
    if(l MATCHES "\"(platform|lib|tools)/|<(Cocoa|AppKit|Foundation|ApplicationServices|CoreGraphics|CoreFoundation|Carbon|SafariServices|ServiceManagement|objc|plist|nlohmann|unistd\\.h|sys/|fcntl\\.h|windows\\.h|pthread\\.h)")
      list(APPEND bad "${f}: ${l}")
    endif()
  endforeach()
  file(STRINGS "${f}" conds REGEX "#[ \t]*if.*(__APPLE__|__linux__|_WIN32|TARGET_OS)")
  foreach(l ${conds})
    list(APPEND bad "${f}: ${l}")
  endforeach()
endforeach()

file(GLOB_RECURSE sim "${ROOT}/platform/sim/*.hpp" "${ROOT}/platform/sim/*.cpp" "${ROOT}/platform/shared/*.hpp"
     "${ROOT}/platform/shared/*.cpp")
foreach(f ${sim})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(app|host|tools)/")
  foreach(l ${lines})
    if(NOT l MATCHES "\"app/core/")
      list(APPEND bad "${f}: ${l}")
    endif()
  endforeach()
endforeach()

if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "the seam is crossed:\n${text}")
endif()
message(STATUS "seam clean: the logic includes no platform header, the simulated desktop only app/core")
