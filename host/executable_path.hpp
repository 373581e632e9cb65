#pragma once
// The running host's own absolute path, which the manifest hands to the
// browser: each platform finds it its own way (on Linux the kernel's link, on
// a Mac the loader's record).
#include <optional>
#include <string>

namespace floatmere::stdio::ExecutablePath {

// The running executable's path with every symbolic link resolved; `argv0` is
// what the program was started as, for systems that keep no record of it.
// None when it cannot be found.
std::optional<std::string> find(const std::string& argv0);

}  // namespace floatmere::stdio::ExecutablePath
