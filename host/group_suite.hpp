#pragma once
// How the native-messaging host opens the application group's preferences
// domain on this desktop: on Linux the group's property-list file under the
// home folder, on a Mac the preferences system's group suite.
#include <optional>
#include <string>

#include "host/native_host.hpp"

namespace floatmere::stdio::GroupSuite {

// Opens the domain for one request; `home` is the user's home folder, if
// known.
NativeHost::SuiteOpener opener(const std::optional<std::string>& home);

}  // namespace floatmere::stdio::GroupSuite
