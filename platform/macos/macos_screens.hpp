#pragma once
// The display list (NSScreen), in screen space, and its change notice.
#include "app/core/platform.hpp"

namespace floatmere::macos {

class MacScreens final : public Screens {
public:
    std::vector<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;
    Subscription observeChanges(std::function<void()> handler) override;
};

}  // namespace floatmere::macos
