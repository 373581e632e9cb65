#pragma once
// The whole simulated macOS desktop: one object that owns every simulated
// service and hands them out as a Platform.
#include <string>

#include "app/core/platform.hpp"
#include "platform/sim/sim_accessibility.hpp"
#include "platform/sim/sim_agent.hpp"
#include "platform/sim/sim_agent_input.hpp"
#include "platform/sim/sim_application.hpp"
#include "platform/sim/sim_clock.hpp"
#include "platform/sim/sim_events.hpp"
#include "platform/sim/sim_preferences.hpp"
#include "platform/sim/sim_screens.hpp"
#include "platform/sim/sim_services.hpp"
#include "platform/sim/sim_window_server.hpp"
#include "platform/sim/sim_workspace.hpp"

namespace floatmere::sim {

class SimDesktop {
public:
    // The home folder is created when missing, with Library/Logs and
    // Library/Preferences in it, as macOS has them.
    explicit SimDesktop(const std::string& home, double start = kDefaultStartTime);
    // Drops what is still queued first, while every part it may refer to is
    // there: the parts go afterwards, in any order.
    ~SimDesktop();
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    Platform platform();

    // The calls of each kind that cross to another process on a Mac, made
    // since the desktop began: an attribute read, a position write, an
    // observer's notification added, a copy of the window list, a query of
    // the running-application registry.
    struct Calls {
        int accessibilityReads = 0;
        int accessibilityWrites = 0;
        int observerRegistrations = 0;
        int windowLists = 0;
        int runningApplications = 0;

        int total() const {
            return accessibilityReads + accessibilityWrites + observerRegistrations + windowLists + runningApplications;
        }
        Calls operator-(const Calls& earlier) const {
            return {accessibilityReads - earlier.accessibilityReads, accessibilityWrites - earlier.accessibilityWrites,
                    observerRegistrations - earlier.observerRegistrations, windowLists - earlier.windowLists,
                    runningApplications - earlier.runningApplications};
        }
        bool operator==(const Calls&) const = default;
    };
    Calls calls() const;

    // The PiP agent starts under a new process id (and the workspace tells
    // the application), or quits and its windows vanish.
    std::int32_t startAgent();
    void quitAgent();
    // The application's process has ended: nothing it scheduled runs any
    // more, and its event tap leaves the session's stream.
    void applicationEnded();

    std::string home;
    SimClock clock;
    SimAgent agent;
    SimWorkspace workspace;
    SimAccessibility accessibility;
    SimScreens screens;
    SimWindowServer windowServer;
    SimEvents events;
    SimPreferences preferences;
    SimEnvironment environment;
    SimLoginItem loginItem;
    SimSafariExtensions safariExtensions;
    SimApplication application;
    SimAgentInput agentInput;  // what the agent does with the events that reach it
};

}  // namespace floatmere::sim
