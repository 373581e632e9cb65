#pragma once
// The display list (NSScreen), in screen space, its change notice, and a
// display link of the display under the pointer.
#include "app/core/platform.hpp"

namespace floatmere::macos {

class MacScreens final : public Screens {
public:
    std::vector<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;
    Subscription observeChanges(std::function<void()> handler) override;
    std::shared_ptr<Timer> scheduleEveryRefresh(std::function<void(Timer&)> block) override;
};

}  // namespace floatmere::macos
