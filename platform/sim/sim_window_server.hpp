#pragma once
#include <cstdint>

#include "app/core/platform.hpp"
#include "platform/sim/sim_agent.hpp"

namespace floatmere::sim {

class SimScreens;

// The on-screen window list, front to back: the agent's open windows at the
// bounds the window server shows them, then the desktop picture of each
// display, a window of the Dock's as on a Mac. A PiP window's number is its
// number in the run.
class SimWindowServer final : public WindowServer {
public:
    static constexpr std::int32_t kDockPID = 97;
    static constexpr std::int64_t kDesktopWindowNumberBase = 1'000'000;  // + the display's index

    SimWindowServer(const SimAgent& agent, const SimScreens& screens) : agent_(agent), screens_(screens) {}

    // The layers the list reports: a PiP window floats above ordinary
    // windows; the desktop picture lies below everything.
    static constexpr std::int32_t kPiPLayer = 3;
    static constexpr std::int32_t kDesktopLayer = -2147483623;

    std::optional<std::vector<WindowInfo>> onScreenWindows() override;

    // The number of the top-most window shown at a point (global display
    // space), as the window server puts it into a mouse event; 0 off every
    // display.
    std::int64_t windowNumberAt(Point p) const;

    bool unavailable = false;  // the window server does not answer
    int queries = 0;

private:
    const SimAgent& agent_;
    const SimScreens& screens_;
};

}  // namespace floatmere::sim
