#pragma once
#include "app/core/platform.hpp"

namespace floatmere {

inline constexpr const char* kPiPAgentBundleIdentifier = "com.apple.PIPAgent";

// One window of the agent as found at lookup time.
struct PiPWindow {
    // A PiP window is wider and taller than these; anything narrower is a
    // control or a shadow of the agent's.
    static constexpr double kMinimumWidth = 60;
    static constexpr double kMinimumHeight = 40;
    static bool isPiPFrame(const Rect& frame) {
        return frame.width() > kMinimumWidth && frame.height() > kMinimumHeight;
    }

    AXElementRef element;
    Rect frame;  // snapshot at lookup time
};

}  // namespace floatmere
