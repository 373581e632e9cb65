#pragma once
// Notices every new PiP window of the agent, decides whether and where to
// place it, and glides it there during the system's opening animation.
//
// Owned through a shared_ptr for the whole run: the launch subscription and
// the re-attach timer hold it weakly, a running opening animation and a
// pending end of the placing time hold it strongly, and the accessibility
// observer gets it as a plain context pointer.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/log.hpp"
#include "app/core/platform.hpp"
#include "app/pip/pip_lookup.hpp"
#include "app/placement/placement.hpp"

namespace floatmere {

class OpenWatcher : public std::enable_shared_from_this<OpenWatcher> {
public:
    OpenWatcher(const Platform& platform, PiPLookup& lookup, Placement& placement, Log& log);
    // Stops the timers; releasing the observer takes it off the run loop.
    ~OpenWatcher();
    OpenWatcher(const OpenWatcher&) = delete;
    OpenWatcher& operator=(const OpenWatcher&) = delete;

    // Begins watching: attaches to the running agent (leaving its open
    // windows alone), then re-attaches on every agent launch and every second.
    void start();
    // Attaches the observer to the current agent process unless it watches
    // that process already; with placeExisting, the agent's windows are
    // first treated as newly opened.
    void attach(bool placeExisting);
    // One window notification of the agent.
    void notification(const std::string& name, const AXElementRef& element);
    // One window that may be a newly opened PiP window.
    void windowCreated(const AXElementRef& element);
    // Glides a newly opened window from where it is shown to `target` (its
    // top-left corner) and returns at once; stops any glide still running.
    void animateOpening(const AXElementRef& element, const Rect& final, Point target, bool soft);
    // The on-screen bounds of the agent's largest visible window.
    std::optional<Rect> visualFrame() const;
    // The same for the agent process `agent`, without asking the registry.
    std::optional<Rect> visualFrame(std::optional<std::int32_t> agent) const;

    // Told of every window of the agent that a notification or an attach
    // names, with the agent's process id.
    std::function<void(const AXElementRef& window, std::int32_t pid)> onAgentWindow;

    std::int32_t observedPID() const { return observedPID_; }
    double lastEvent() const { return lastEvent_; }
    bool placing() const { return placing_; }
    std::optional<Size> pipSize() const { return pipSize_; }
    // The timer of the latest opening animation; stopped once it has ended.
    const std::shared_ptr<Timer>& current() const { return current_; }

private:
    struct Opening;

    static void observerCallback(AXObserver& observer, const AXElementRef& element, const std::string& notification,
                                 void* context);
    void tick(Opening& opening, Timer& timer);
    // Treats the agent's windows as newly opened, except those already placed.
    void placeWindows(std::int32_t pid, const AXElementRef& application);

    Clock& clock_;
    Workspace& workspace_;
    Accessibility& accessibility_;
    const Events& events_;
    WindowServer& windowServer_;
    const Screens& screens_;
    PiPLookup& lookup_;
    Placement& placement_;
    Log& log_;

    std::unique_ptr<AXObserver> observer_;
    std::int32_t observedPID_ = 0;
    // Until the observer is attached, the windows of the agent process
    // `placedFor` that were already treated as new: a retry places only the
    // others.
    std::int32_t placedFor_ = 0;
    std::vector<AXElementRef> placed_;
    std::shared_ptr<Timer> timer_;
    double lastEvent_ = kDistantPast;
    bool placing_ = false;
    std::shared_ptr<Timer> current_;
    std::optional<Size> pipSize_;
    Subscription launches_;
};

}  // namespace floatmere
