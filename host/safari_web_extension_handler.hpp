#pragma once
// The extension host's request handling: the browser extension keeps a flat
// dictionary of named booleans in the application group's preferences domain,
// and every native message is answered with that dictionary as it stands
// after the request. Each runtime (Safari's extension runtime, a browser's
// native-messaging pipe) hands the message and the opened suite to
// `handleRequest` and sends back what it returns.
#include <cstddef>
#include <functional>
#include <optional>

#include "app/core/identity.hpp"
#include "app/core/platform.hpp"
#include "app/core/plist_value.hpp"

namespace floatmere::SafariWebExtensionHandler {

// The application group whose preferences domain the host shares with the
// application, and the key under which the settings live there.
inline constexpr const char* kSuiteName = Identity::kAppGroup;
inline constexpr const char* kSettingsKey = "extensionSettings";

// No "error" text of a reply is longer, in bytes. A setting name quoted in one
// is cut to kQuotedNameLength bytes.
inline constexpr std::size_t kMaxErrorLength = 512;
inline constexpr std::size_t kQuotedNameLength = 64;

// Whether a reply holding these settings, and an error text of at most
// kMaxErrorLength bytes, can be delivered by the runtime.
using Deliverable = std::function<bool(const PlistDictionary& settings)>;

// Handles one request from scratch. `message` is the incoming message, if
// any; only a dictionary carries meaning, anything else is a read. `suite` is
// the shared domain, or null when it cannot be opened (nothing is then read or
// written). A message with "type" "set" and a "settings" dictionary stores
// each boolean of it over the stored settings and writes them back; every
// other message reads.
//
// The reply is {"settings": the settings as they now stand}, read back from
// the suite after a write. When a change was refused or could not be stored,
// or no suite could be opened, an "error" text beside "settings" says so. A
// set message is refused whole when a name in its settings holds a NUL
// character (property-list keys cannot hold one faithfully) or when the
// settings it would leave are not `deliverable`; settings already stored that
// are not deliverable are answered with {"error": ...} alone.
//
// `locked` tells whether the suite is held under the lock every host takes.
// Without it a change could undo another host's, so nothing is written: a set
// message stores nothing, and every reply carries an error beside the
// settings as they stand.
PlistDictionary handleRequest(const std::optional<PlistValue>& message, PreferencesDomain* suite,
                              const Deliverable& deliverable = nullptr, bool locked = true);

}  // namespace floatmere::SafariWebExtensionHandler
