#pragma once
// The native-messaging host manifest a browser reads to find the host and to
// know which extensions may start it.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace floatmere::stdio::HostManifest {

enum class Browser { chromium, firefox };

// "chromium" (Chromium, Chrome and their kin) or "firefox".
std::optional<Browser> browserNamed(const std::string& name);

// Whether the text can be an extension id of that browser: for Chromium 32
// letters a to p; for Firefox a braced GUID or an email-like id ("name@domain"),
// at most 80 characters. The id lands in a file the browser trusts, so nothing
// else is let through.
bool isExtensionId(Browser browser, const std::string& id);

// The manifest for a valid id and the host's absolute path.
nlohmann::ordered_json manifest(Browser browser, const std::string& id, const std::string& hostPath);

}  // namespace floatmere::stdio::HostManifest
