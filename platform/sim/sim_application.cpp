#include "platform/sim/sim_application.hpp"

#include <algorithm>

#include "platform/sim/sim_clock.hpp"

namespace floatmere::sim {

int SimApplication::run() {
    running_ = true;
    terminating_ = false;
    ++launches_;
    if (delegate_) delegate_->applicationDidFinishLaunching();
    clock_.runDue();
    while (!terminating_ && eventLoop_) {
        if (!eventLoop_()) break;
        if (terminating_) break;
        clock_.runDue();
    }
    // The process ends: nothing of it stays active.
    if (delegate_) delegate_->applicationWillTerminate();
    running_ = false;
    active_ = false;
    return 0;
}

Subscription SimApplication::observeActive(std::function<void(bool)> handler) {
    const int id = nextObserver_++;
    activeObservers_.emplace(id, std::move(handler));
    // Key-value observation with the initial option: the current value at once.
    activeObservers_.at(id)(active_);
    return Subscription([this, id] { activeObservers_.erase(id); });
}

void SimApplication::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    // A copy: an observer may subscribe or cancel while it is told.
    const auto observers = activeObservers_;
    for (const auto& [id, observer] : observers)
        if (activeObservers_.count(id)) observer(active);
}

void SimApplication::activateIgnoringOtherApps() {
    ++activationRequests_;
    setActive(true);
}

void SimApplication::terminate() {
    ++terminationRequests_;
    if (running_) terminating_ = true;
}

std::unique_ptr<StatusItem> SimApplication::statusItem(double length) {
    auto item = std::make_unique<SimUIStatusItem>(*this, length);
    statusBar_.push_back(item.get());
    return item;
}

std::unique_ptr<Window> SimApplication::windowWithContent(std::shared_ptr<HostedView> content) {
    auto window = std::make_unique<SimUIWindow>(*this, clock_, screens_, std::move(content));
    // A new window is ordered out until it is shown.
    windows_.push_back(window.get());
    return window;
}

bool SimApplication::reopen() {
    setActive(true);
    if (!delegate_) return false;
    const bool hasVisibleWindows =
        std::any_of(windows_.begin(), windows_.end(), [](const SimUIWindow* w) { return w->isVisible(); });
    return delegate_->applicationShouldHandleReopen(hasVisibleWindows);
}

bool SimApplication::isEnabled(const MenuItem& item) {
    if (item.separator || item.action.empty()) return false;
    // Without a target only the application itself answers, and it knows
    // terminate:. A target is asked, as each time the menu opens.
    if (item.target) return item.target->validateAction(item.action);
    return item.action == "terminate:";
}

std::optional<std::string> SimApplication::chooseMenuItem(const std::string& title) {
    const SimUIStatusItem* item = statusBarItem();
    if (!item) return "there is no status item";
    if (!item->isVisible()) return "the status item is hidden";
    if (!item->menu()) return "the status item has no menu";
    const auto& items = item->menu()->items;
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const MenuItem& m) { return !m.separator && m.title == title; });
    if (found == items.end()) return "the menu has no item \"" + title + "\"";
    if (!isEnabled(*found)) return "the menu item \"" + title + "\" is disabled";
    // A copy: the action may replace the menu.
    const MenuItem chosen = *found;
    if (chosen.target)
        chosen.target->performAction(chosen.action);
    else
        terminate();
    return std::nullopt;
}

SimUIWindow* SimApplication::window(const std::string& title) const {
    const auto found =
        std::find_if(windows_.begin(), windows_.end(), [&](const SimUIWindow* w) { return w->title() == title; });
    return found == windows_.end() ? nullptr : *found;
}

void SimApplication::removed(SimUIStatusItem* item) { std::erase(statusBar_, item); }

void SimApplication::removed(SimUIWindow* window) { std::erase(windows_, window); }

void SimApplication::broughtToFront(SimUIWindow* window) {
    std::erase(windows_, window);
    windows_.insert(windows_.begin(), window);
    for (auto* other : windows_)
        if (other != window) other->resignKey();
}

}  // namespace floatmere::sim
