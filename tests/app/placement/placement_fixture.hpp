#pragma once
// A placement over the simulated desktop's preferences and displays: a
// laptop alone, or docked beside a taller monitor, and what is stored.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/placement/display_setup.hpp"
#include "app/placement/placement.hpp"
#include "platform/sim/sim_desktop.hpp"
#include "tests/support/temp_home.hpp"

namespace floatmere::test {

// Visible (0, 25, 1440, 805) in the global display space.
inline const Screen kLaptop{Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)};
// Visible (1440, 25, 1920, 1055).
inline const Screen kMonitor{Rect(1440, -180, 1920, 1080), Rect(1440, -180, 1920, 1055)};

class PlacementFixture : public ::testing::Test {
protected:
    PreferencesDomain& defaults() { return desktop.preferences.standard(); }
    std::optional<PlistValue> stored(const char* key) { return defaults().object(key); }
    // A stored dictionary; empty when the key holds none.
    PlistDictionary dictionary(const char* key) {
        const auto value = stored(key);
        return value && value->dictionaryValue() ? *value->dictionaryValue() : PlistDictionary{};
    }

    TempHome home;
    sim::SimDesktop desktop{home.str()};
    Placement placement{desktop.preferences.standard(), desktop.screens};
    const std::string laptop = DisplaySetup::key({kLaptop});
    const std::string docked = DisplaySetup::key({kLaptop, kMonitor});
};

}  // namespace floatmere::test
