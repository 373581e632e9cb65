#pragma once
// The window server's list of on-screen windows (CoreGraphics).
#include "app/core/platform.hpp"

namespace floatmere::macos {

class MacWindowServer final : public WindowServer {
public:
    std::optional<std::vector<WindowInfo>> onScreenWindows() override;
};

}  // namespace floatmere::macos
