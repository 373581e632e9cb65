#pragma once
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/core/platform.hpp"

namespace floatmere::sim {

class SimClock;

// The displays, in screen space; the first is the primary display.
class SimScreens final : public Screens {
public:
    explicit SimScreens(SimClock& clock)
        : clock_(clock), list_{Screen{Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)}} {}

    std::vector<Screen> screens() const override { return list_; }
    // The main screen is the primary one here: the simulated user works on it.
    std::optional<Screen> mainScreen() const override {
        if (list_.empty()) return std::nullopt;
        return list_.front();
    }
    Subscription observeChanges(std::function<void()> handler) override;
    // Every display refreshes `refreshRate` times a second. A display link
    // is never kinder than a Mac's: with no display there is none (the timer
    // never fires), and every link stops for good when the displays change,
    // as one of an unplugged display does.
    std::shared_ptr<Timer> scheduleEveryRefresh(std::function<void(Timer&)> block) override;

    // Each is one step of a change, and each sends the change notice, as the
    // system does.
    void set(std::vector<Screen> list);
    void add(const Screen& screen);
    const std::vector<Screen>& list() const { return list_; }
    // The same displays in the global display space (origin at the primary
    // display's top-left, y down), where windows and events live.
    std::vector<Screen> inDisplaySpace() const;

    double refreshRate = 60;

private:
    void changed();

    SimClock& clock_;
    std::vector<Screen> list_;
    std::map<int, std::function<void()>> observers_;
    std::vector<std::weak_ptr<Timer>> displayLinks_;
    int nextObserver_ = 0;
};

}  // namespace floatmere::sim
