#pragma once
#include <vector>

#include "app/core/platform.hpp"

namespace floatmere::sim {

// The displays, in screen space; the first is the primary display.
class SimScreens final : public Screens {
public:
    SimScreens() : list_{Screen{Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)}} {}

    std::vector<Screen> screens() const override { return list_; }
    // The main screen is the primary one here: the simulated user works on it.
    std::optional<Screen> mainScreen() const override {
        if (list_.empty()) return std::nullopt;
        return list_.front();
    }

    void set(std::vector<Screen> list) { list_ = std::move(list); }
    void add(const Screen& screen) { list_.push_back(screen); }
    const std::vector<Screen>& list() const { return list_; }

private:
    std::vector<Screen> list_;
};

}  // namespace floatmere::sim
