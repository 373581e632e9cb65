#pragma once
// A fresh simulated desktop on its own temporary home folder for each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/core/log.hpp"
#include "app/core/permission_gate.hpp"
#include "app/pip/pip_holder.hpp"
#include "platform/sim/sim_desktop.hpp"

namespace floatmere::shelltest {

// Made before the desktop and removed after it.
inline std::string makeTemporaryHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "floatmere-shell-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary home folder");
    return pattern;
}

class DesktopTest : public ::testing::Test {
protected:
    ~DesktopTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    const std::string home = makeTemporaryHome();
    sim::SimDesktop desktop{home};
    Platform platform = desktop.platform();
    PiPHolder holder;
    PermissionGate permission{platform.clock, platform.accessibility};
    Log log{platform.clock, platform.environment};

    sim::SimPreferencesDomain& prefs() { return desktop.preferences.standardDomain(); }
    std::optional<PlistValue> stored(const std::string& key) { return prefs().object(key); }
};

}  // namespace floatmere::shelltest
