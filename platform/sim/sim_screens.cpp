#include "platform/sim/sim_screens.hpp"

#include "app/core/display_space.hpp"
#include "platform/sim/sim_clock.hpp"

namespace floatmere::sim {

Subscription SimScreens::observeChanges(std::function<void()> handler) {
    const int id = nextObserver_++;
    observers_.emplace(id, std::move(handler));
    return Subscription([this, id] { observers_.erase(id); });
}

std::shared_ptr<Timer> SimScreens::scheduleEveryRefresh(std::function<void(Timer&)> block) {
    auto timer = clock_.scheduleRepeating(1.0 / refreshRate, std::move(block));
    if (list_.empty()) timer->invalidate();
    std::erase_if(displayLinks_, [](const auto& link) { return link.expired(); });
    displayLinks_.push_back(timer);
    return timer;
}

std::vector<Screen> SimScreens::inDisplaySpace() const {
    std::vector<Screen> converted;
    if (list_.empty()) return converted;
    const double primaryHeight = list_.front().frame.height();
    for (const auto& screen : list_)
        converted.push_back(Screen{DisplaySpace::fromScreen(screen.frame, primaryHeight),
                                   DisplaySpace::fromScreen(screen.visibleFrame, primaryHeight)});
    return converted;
}

void SimScreens::set(std::vector<Screen> list) {
    list_ = std::move(list);
    changed();
}

void SimScreens::add(const Screen& screen) {
    list_.push_back(screen);
    changed();
}

void SimScreens::changed() {
    for (const auto& link : displayLinks_)
        if (const auto timer = link.lock()) timer->invalidate();
    displayLinks_.clear();
    // A copy: an observer may subscribe or cancel while it is told.
    const auto observers = observers_;
    for (const auto& [id, observer] : observers)
        if (observers_.count(id)) observer();
}

}  // namespace floatmere::sim
