#include "app/shell/entry_point.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "tests/app/shell/desktop_fixture.hpp"

using namespace floatmere;
using floatmere::shelltest::DesktopTest;

namespace {

class EntryPointTest : public DesktopTest {
protected:
    // One run of the application, driven step by step from inside its main loop.
    int runWith(std::deque<std::function<void()>> steps) {
        app.setEventLoop([&] {
            if (steps.empty()) return false;
            auto step = std::move(steps.front());
            steps.pop_front();
            step();
            return true;
        });
        return runFloatmere(platform);
    }

    sim::SimApplication& app = desktop.application;
};

TEST_F(EntryPointTest, RunsAnAccessoryApplicationUntilItQuits) {
    desktop.accessibility.trusted = true;
    bool stepAfterQuit = false;
    const int status = runWith({
        [&] {
            EXPECT_EQ(app.activationPolicy(), ActivationPolicy::accessory);
            EXPECT_NE(app.delegate(), nullptr);
            EXPECT_EQ(app.statusBar().size(), 1u);
            EXPECT_EQ(app.chooseMenuItem("Free Dragging"), std::nullopt);
        },
        [&] { EXPECT_EQ(app.chooseMenuItem("Quit Safari Floatmere"), std::nullopt); },
        [&] { stepAfterQuit = true; },
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(stepAfterQuit);
    EXPECT_EQ(app.launches(), 1);
    // The process is over: the delegate and what it owned are gone.
    EXPECT_EQ(app.delegate(), nullptr);
    EXPECT_TRUE(app.statusBar().empty());
    EXPECT_TRUE(app.windows().empty());
    EXPECT_EQ(stored("freeDragging"), PlistValue(false));
}

TEST_F(EntryPointTest, ALaterLaunchStartsAfreshFromWhatWasStored) {
    runWith({[&] { EXPECT_EQ(app.chooseMenuItem("Free Dragging"), std::nullopt); }, [&] { app.terminate(); }});

    runWith({[&] {
        // The new run's model read free dragging off from the preferences.
        EXPECT_TRUE(app.statusBarItem()->appearsDisabled());
        // Not the first launch any more: the window is there for the permission only.
        EXPECT_EQ(app.windows().size(), 1u);
    }});
    EXPECT_EQ(app.launches(), 2);
}

}  // namespace
