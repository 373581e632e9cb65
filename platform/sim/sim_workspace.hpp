#pragma once
// Running applications, launch notifications and the workspace's openers.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/core/platform.hpp"

namespace floatmere::sim {

class SimClock;

class SimWorkspace final : public Workspace {
public:
    explicit SimWorkspace(SimClock& clock) : clock_(clock) {}

    std::vector<RunningApplication> runningApplications(const std::string& bundleIdentifier) const override;
    Subscription observeLaunches(std::function<void(const std::optional<RunningApplication>&)> handler) override;
    bool openURL(const std::string& url) override;
    bool openFile(const std::string& path) override;

    // A process starts: it joins the registry and a launch notification is
    // delivered on the main queue.
    void launched(const RunningApplication& app);
    void terminated(std::int32_t pid);
    // A launch notification without an application, as the system may send.
    void postLaunchWithoutApplication();

    // Every URL and file the application asked to open, in order.
    const std::vector<std::string>& opened() const { return opened_; }
    bool openFails = false;
    mutable int queries = 0;  // of the running applications

private:
    void deliver(const std::optional<RunningApplication>& app);

    SimClock& clock_;
    std::vector<RunningApplication> apps_;
    std::map<int, std::function<void(const std::optional<RunningApplication>&)>> observers_;
    int nextObserver_ = 0;
    std::vector<std::string> opened_;
};

}  // namespace floatmere::sim
