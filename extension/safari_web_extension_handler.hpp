#pragma once
// The extension host's request handling: the browser extension keeps a flat
// dictionary of named booleans in the application group's preferences domain,
// and every native message is answered with that dictionary as it stands
// after the request. Each runtime (Safari's extension runtime, a browser's
// native-messaging pipe) hands the message and the opened suite to
// `handleRequest` and sends back what it returns.
#include <optional>

#include "app/core/platform.hpp"
#include "app/core/plist_value.hpp"

namespace floatmere::SafariWebExtensionHandler {

// The application group whose preferences domain the host shares with the
// application, and the key under which the settings live there.
inline constexpr const char* kSuiteName = "QX4TR8WM2K.com.quenwick.Floatmere";
inline constexpr const char* kSettingsKey = "extensionSettings";

// Handles one request from scratch. `message` is the incoming message, if
// any; only a dictionary carries meaning, anything else is a read. `suite` is
// the shared domain, or null when it cannot be opened (nothing is then read or
// written). A message with "type" "set" and a "settings" dictionary stores
// each boolean of it over the stored settings and writes them back; every
// other message reads. The reply is {"settings": the settings as they now
// stand}.
PlistDictionary handleRequest(const std::optional<PlistValue>& message, PreferencesDomain* suite);

}  // namespace floatmere::SafariWebExtensionHandler
