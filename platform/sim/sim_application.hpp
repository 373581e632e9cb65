#pragma once
// The application object of the simulated desktop, with its status bar and
// windows. Whoever drives the simulation (tests, the scenario runner) hands
// its input in through the event-loop hook, so that each step runs inside the
// application's main loop the way events arrive on a Mac, and acts as the
// user through the methods below.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/platform.hpp"
#include "platform/sim/sim_ui_status_item.hpp"
#include "platform/sim/sim_ui_window.hpp"

namespace floatmere::sim {

class SimClock;
class SimScreens;

class SimApplication final : public Application {
public:
    SimApplication(SimClock& clock, const SimScreens& screens) : clock_(clock), screens_(screens) {}

    void setDelegate(ApplicationDelegate* delegate) override { delegate_ = delegate; }
    void setActivationPolicy(ActivationPolicy policy) override { activationPolicy_ = policy; }
    // Launches (the delegate's applicationDidFinishLaunching), then takes one
    // step of input after another until there is none or the application
    // terminates. Everything due on the main run loop runs after the launch
    // and after each step.
    int run() override;
    bool isActive() const override { return active_; }
    Subscription observeActive(std::function<void(bool)> handler) override;
    void activateIgnoringOtherApps() override;
    // Ends the main loop after the step under way.
    void terminate() override;
    std::optional<std::string> applicationIconName() const override { return iconName; }
    std::unique_ptr<StatusItem> statusItem(double length) override;
    std::unique_ptr<Window> windowWithContent(std::shared_ptr<HostedView> content) override;

    // One step of outside input per call; false when there is no more.
    void setEventLoop(std::function<bool()> next) { eventLoop_ = std::move(next); }

    // The user switches to the application or away from it.
    void setActive(bool active);
    // The user opens the running application again: it becomes active and
    // the delegate is asked to handle the reopening. Answers the delegate's
    // reply; false without a delegate.
    bool reopen();
    // The user chooses an item of the status item's menu by its title.
    // Answers none when the action was sent, or why it could not be chosen.
    std::optional<std::string> chooseMenuItem(const std::string& title);
    // Whether a menu item can be chosen: it has an action and someone takes
    // it, and its target lets it be chosen now.
    static bool isEnabled(const MenuItem& item);

    ApplicationDelegate* delegate() const { return delegate_; }
    std::optional<ActivationPolicy> activationPolicy() const { return activationPolicy_; }
    bool isRunning() const { return running_; }
    int launches() const { return launches_; }
    int activationRequests() const { return activationRequests_; }
    int terminationRequests() const { return terminationRequests_; }
    // The status bar's items, oldest first, and the newest one (none without).
    const std::vector<SimUIStatusItem*>& statusBar() const { return statusBar_; }
    SimUIStatusItem* statusBarItem() const { return statusBar_.empty() ? nullptr : statusBar_.back(); }
    // The application's windows, front to back, and the frontmost with a title.
    const std::vector<SimUIWindow*>& windows() const { return windows_; }
    SimUIWindow* window(const std::string& title) const;

    std::optional<std::string> iconName = "AppIcon";

    // Bookkeeping of the status items and windows.
    void removed(SimUIStatusItem* item);
    void removed(SimUIWindow* window);
    void broughtToFront(SimUIWindow* window);

private:
    SimClock& clock_;
    const SimScreens& screens_;
    ApplicationDelegate* delegate_ = nullptr;
    std::optional<ActivationPolicy> activationPolicy_;
    std::function<bool()> eventLoop_;
    bool running_ = false;
    bool terminating_ = false;
    bool active_ = false;
    int launches_ = 0;
    int activationRequests_ = 0;
    int terminationRequests_ = 0;
    std::map<int, std::function<void(bool)>> activeObservers_;
    int nextObserver_ = 0;
    std::vector<SimUIStatusItem*> statusBar_;
    std::vector<SimUIWindow*> windows_;
};

}  // namespace floatmere::sim
