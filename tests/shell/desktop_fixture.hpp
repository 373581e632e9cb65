#pragma once
// A fresh simulated desktop on a temporary home folder for each test.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/sim_desktop.hpp"
#include "tests/sim/temp_home.hpp"

namespace floatmere::test {

class DesktopTest : public ::testing::Test {
protected:
    TempHome home;
    sim::SimDesktop desktop{home.str()};
    Platform platform = desktop.platform();

    sim::SimPreferencesDomain& prefs() { return desktop.preferences.standardDomain(); }
    std::optional<PlistValue> stored(const std::string& key) { return prefs().object(key); }
};

}  // namespace floatmere::test
