#pragma once
// A fresh simulated desktop on a temporary home folder for each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sim/sim_desktop.hpp"

namespace floatmere::testing {

class TempHome {
public:
    TempHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "floatmere-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        path_ = pattern;
    }
    ~TempHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class DesktopTest : public ::testing::Test {
protected:
    TempHome home;
    sim::SimDesktop desktop{home.path()};
    Platform platform = desktop.platform();

    sim::SimPreferencesDomain& prefs() { return desktop.preferences.standardDomain(); }
    std::optional<PlistValue> stored(const std::string& key) { return prefs().object(key); }
};

}  // namespace floatmere::testing
