#include "host/host_manifest.hpp"

#include <regex>

#include "host/native_messaging.hpp"

namespace floatmere::stdio::HostManifest {

std::optional<Browser> browserNamed(const std::string& name) {
    if (name == "chromium") return Browser::chromium;
    if (name == "firefox") return Browser::firefox;
    return std::nullopt;
}

bool isExtensionId(Browser browser, const std::string& id) {
    switch (browser) {
        case Browser::chromium: {
            static const std::regex pattern("[a-p]{32}");
            // Measured first: the regular expression recurses for each character.
            return id.size() == 32 && std::regex_match(id, pattern);
        }
        case Browser::firefox: {
            static const std::regex pattern(
                R"(\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\}|[a-z0-9._-]*@[a-z0-9._-]+)",
                std::regex::icase);
            return id.size() <= 80 && std::regex_match(id, pattern);
        }
    }
    return false;
}

nlohmann::ordered_json manifest(Browser browser, const std::string& id, const std::string& hostPath) {
    nlohmann::ordered_json m;
    m["name"] = NativeMessaging::kHostName;
    m["description"] = "Floatmere Extension: keeps the browser extension's settings";
    m["path"] = hostPath;
    m["type"] = "stdio";
    if (browser == Browser::chromium)
        m["allowed_origins"] = nlohmann::ordered_json::array({"chrome-extension://" + id + "/"});
    else
        m["allowed_extensions"] = nlohmann::ordered_json::array({id});
    return m;
}

}  // namespace floatmere::stdio::HostManifest
