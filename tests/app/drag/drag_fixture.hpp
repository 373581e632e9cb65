#pragma once
// A simulated desktop with the permission granted, one PiP window at
// (100, 100, 320, 180) and a drag controller wired to it as the application
// wires it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/core/log.hpp"
#include "app/drag/drag_controller.hpp"
#include "app/placement/placement.hpp"
#include "platform/sim/sim_desktop.hpp"
#include "tests/app/drag/geometry_print.hpp"
#include "tests/support/temp_home.hpp"

namespace floatmere::test {

class DragFixture : public ::testing::Test {
protected:
    static constexpr Rect kFrame{100, 100, 320, 180};

    DragFixture() {
        desktop.accessibility.trusted = true;
        window = desktop.agent.open(kFrame, std::nullopt, 0);
        desktop.clock.runDue();
    }

    // The log's messages, without their timestamps, once the main queue has
    // written what waits.
    std::vector<std::string> logMessages() {
        desktop.clock.runDue();
        std::vector<std::string> messages;
        std::ifstream in(log.url());
        for (std::string line; std::getline(in, line);) messages.push_back(line.substr(21));
        return messages;
    }

    sim::SimEvent event(EventType type, Point at, std::int64_t userData = 0) {
        sim::SimEvent e(type, at, desktop.clock.now());
        if (userData != 0) e.setUserData(userData);
        return e;
    }

    // Hands one event to the controller directly, and lets the main queue
    // run what fell due meanwhile: true when it lets the event pass (it must
    // never hand back any other event).
    bool passes(EventType type, Point at, std::int64_t userData = 0) {
        auto e = event(type, at, userData);
        Event* result = controller.handle(type, e);
        desktop.clock.runDue();
        EXPECT_TRUE(result == nullptr || result == &e);
        return result == &e;
    }

    // Starts the tap and, the first time it exists, the agent's windows, as
    // the application does.
    bool start() {
        if (!controller.start()) return false;
        if (!started) windows.start();
        started = true;
        return true;
    }

    Rect frame() const { return desktop.agent.window(window)->frame; }
    std::optional<PlistValue> lastCenter() { return desktop.preferences.standard().object("lastCenter"); }

    TempHome home;
    sim::SimDesktop desktop{home.str()};
    Platform platform = desktop.platform();
    Log log{platform.clock, platform.environment};
    PiPHolder holder;
    PermissionGate permission{platform.clock, platform.accessibility};
    AgentWindows windows{platform, holder, permission, log};
    Placement placement{platform.preferences.standard(), platform.screens};
    DragController controller{platform, windows, holder, permission, placement, log};
    int window = 0;
    bool started = false;
};

}  // namespace floatmere::test
