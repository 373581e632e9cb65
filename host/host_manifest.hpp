#pragma once
// The native-messaging host manifest a browser reads to find the host and to
// know which extensions may start it.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace floatmere::stdio::HostManifest {

enum class Browser { chromium, firefox };

// The companion extension's ids: Chromium's is derived from the public key in
// its manifest (webextension/manifest.json), Firefox's is the one the manifest
// names. A copy from a store whose id differs needs that id allowed as well.
inline constexpr std::string_view kChromiumExtensionId = "bkolhbbdpcoffoekgfmihgbgaeljfilk";
inline constexpr std::string_view kFirefoxExtensionId = "floatmere@quenwick.com";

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
