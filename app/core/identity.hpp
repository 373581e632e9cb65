#pragma once
// Who the application is to the system: the names the bundles, the
// preferences, the extensions and the user see. Each is written here once.
namespace floatmere::Identity {

inline constexpr const char* kBundleIdentifier = "com.quenwick.Floatmere";
// The application group shared with the extension hosts: the team prefix,
// then the bundle identifier.
inline constexpr const char* kAppGroup = "QX4TR8WM2K.com.quenwick.Floatmere";
// The Safari extension comes with the App Store's Floatmere for Safari
// (com.quenwick.Floatmere.Safari): Safari accepts a web extension from the
// App Store, and an app extension's identifier begins with its app's.
inline constexpr const char* kExtensionIdentifier = "com.quenwick.Floatmere.Safari.Extension";
inline constexpr const char* kSettingsWindowTitle = "Safari Floatmere Settings";
// The log, below the user's home folder.
inline constexpr const char* kLogFile = "/Library/Logs/Floatmere.log";

}  // namespace floatmere::Identity
