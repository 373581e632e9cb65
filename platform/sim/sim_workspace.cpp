#include "platform/sim/sim_workspace.hpp"

#include <algorithm>

#include "platform/sim/sim_clock.hpp"

namespace floatmere::sim {

std::vector<RunningApplication> SimWorkspace::runningApplications(const std::string& bundleIdentifier) const {
    ++queries;
    std::vector<RunningApplication> result;
    for (const auto& app : apps_)
        if (app.bundleIdentifier == bundleIdentifier) result.push_back(app);
    return result;
}

Subscription SimWorkspace::observeLaunches(std::function<void(const std::optional<RunningApplication>&)> handler) {
    const int id = nextObserver_++;
    observers_[id] = std::move(handler);
    return Subscription([this, id] { observers_.erase(id); });
}

bool SimWorkspace::openURL(const std::string& url) {
    opened_.push_back(url);
    return !openFails;
}

bool SimWorkspace::openFile(const std::string& path) {
    opened_.push_back(path);
    return !openFails;
}

void SimWorkspace::deliver(const std::optional<RunningApplication>& app) {
    clock_.post([this, app] {
        // Copy: a handler may subscribe or unsubscribe.
        auto handlers = observers_;
        for (auto& [id, handler] : handlers)
            if (observers_.count(id)) handler(app);
    });
}

void SimWorkspace::launched(const RunningApplication& app) {
    apps_.push_back(app);
    deliver(app);
}

void SimWorkspace::terminated(std::int32_t pid) {
    std::erase_if(apps_, [pid](const auto& a) { return a.processIdentifier == pid; });
}

void SimWorkspace::postLaunchWithoutApplication() { deliver(std::nullopt); }

}  // namespace floatmere::sim
