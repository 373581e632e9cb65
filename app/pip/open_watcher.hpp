#pragma once
// Notices every new PiP window of the agent, decides whether and where to
// place it, and has the glide take it there during the system's opening
// animation. A window that opens while the user holds a window or another
// one is being placed waits until the windows are free.
//
// Owned through a shared_ptr for the whole run: the launch subscription and
// the re-attach timer hold it weakly.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/log.hpp"
#include "app/core/permission_gate.hpp"
#include "app/core/platform.hpp"
#include "app/pip/agent_windows.hpp"
#include "app/pip/glides.hpp"
#include "app/pip/opening_filter.hpp"
#include "app/pip/pip_holder.hpp"
#include "app/placement/placement.hpp"

namespace floatmere {

class OpenWatcher : public std::enable_shared_from_this<OpenWatcher> {
public:
    OpenWatcher(const Platform& platform, AgentWindows& windows, PiPHolder& holder, Glides& glides,
                PermissionGate& permission, Placement& placement, Log& log);
    // Stops the timer.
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
    // One window notification of the agent; `echo`: of Floatmere's own write.
    void notification(WindowNotification notice, const AXElementRef& element, bool echo);
    // One window that may be a newly opened PiP window.
    void windowCreated(const AXElementRef& element);

private:
    // Judges and places a window that may be new, found at `frame`.
    void accept(const AXElementRef& element, const Rect& frame);
    // Takes up the windows that waited, in the order they came, while the
    // windows are free; one that closed or moved meanwhile stays as it is,
    // and while the permission is missing they wait on.
    void takeUpWaiting();
    // Treats the agent's windows as newly opened, except those already placed.
    void placeWindows(std::int32_t pid);

    Clock& clock_;
    Workspace& workspace_;
    const Events& events_;
    const Screens& screens_;
    AgentWindows& windows_;
    PiPHolder& holder_;
    Glides& glides_;
    PermissionGate& permission_;
    Placement& placement_;
    Log& log_;

    // Until the observer is attached to an agent process, the windows of
    // that process already treated as new: a retry places only the others.
    struct CaughtUp {
        std::int32_t pid = 0;
        std::vector<AXElementRef> windows;
    } caughtUp_;
    std::shared_ptr<Timer> timer_;
    OpeningFilter filter_;
    AXElementRef placed_;  // the window accepted last
    struct Waiting {
        AXElementRef window;
        Rect frame;  // where it opened
    };
    std::deque<Waiting> waiting_;
    Subscription notices_;
    Subscription launches_;
    Subscription freed_;
    Subscription permitted_;  // the windows that wait, while the permission is missing
};

}  // namespace floatmere
