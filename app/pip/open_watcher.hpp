#pragma once
// Notices every new PiP window of the agent, decides whether and where to
// place it, and has the glide take it there during the system's opening
// animation.
//
// Owned through a shared_ptr for the whole run: the launch subscription and
// the re-attach timer hold it weakly.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/log.hpp"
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
                Placement& placement, Log& log);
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
    // One window notification of the agent.
    void notification(WindowNotification notice, const AXElementRef& element);
    // One window that may be a newly opened PiP window.
    void windowCreated(const AXElementRef& element);

private:
    // Treats the agent's windows as newly opened, except those already placed.
    void placeWindows(std::int32_t pid);

    Clock& clock_;
    Workspace& workspace_;
    const Events& events_;
    const Screens& screens_;
    AgentWindows& windows_;
    PiPHolder& holder_;
    Glides& glides_;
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
    Subscription notices_;
    Subscription launches_;
};

}  // namespace floatmere
