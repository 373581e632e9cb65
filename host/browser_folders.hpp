#pragma once
// Where each browser looks for a user's native-messaging host manifests, and
// which kind of manifest it reads. Chromium's kin all read Chromium's.
#include <span>
#include <string_view>

#include "host/host_manifest.hpp"

namespace floatmere::stdio::BrowserFolders {

enum class System { macOS, linuxDesktop };

struct BrowserFolder {
    std::string_view name;   // as given on the command line: "chrome"
    std::string_view title;  // as told to the user: "Google Chrome"
    HostManifest::Browser manifest;
    // The folder under the user's home on each system; empty where the
    // browser does not run.
    std::string_view macOS;
    std::string_view linuxDesktop;
};

// Every browser the host can register with, in the order the help lists them.
std::span<const BrowserFolder> all();

// The browser of that name; null when there is none.
const BrowserFolder* named(std::string_view name);

// The browser's folder under the home on that system; empty when it has none.
std::string_view folder(const BrowserFolder& browser, System system);

}  // namespace floatmere::stdio::BrowserFolders
