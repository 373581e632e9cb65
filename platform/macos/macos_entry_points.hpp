#pragma once
// The two portable entry points the macOS executables call: the application's
// and the extension host's request handling. Their own headers declare them;
// until those are part of the tree, the signatures the backend relies on are
// declared here.
#include <optional>

#include "app/core/platform.hpp"
#include "app/core/plist_value.hpp"

#if __has_include("app/shell/entry_point.hpp")
#include "app/shell/entry_point.hpp"
#else
namespace floatmere {
// Builds the application on the platform's services and runs it.
int runFloatmere(const Platform& platform);
}  // namespace floatmere
#endif

#if __has_include("extension/safari_web_extension_handler.hpp")
#include "extension/safari_web_extension_handler.hpp"
#else
namespace floatmere {
// Answers one native message of the web extension, keeping its settings in the
// group suite (none when the suite cannot be opened): the reply message.
PlistDictionary handleRequest(const std::optional<PlistValue>& message, PreferencesDomain* suite);
}  // namespace floatmere
#endif
