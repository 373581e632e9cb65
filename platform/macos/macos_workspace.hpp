#pragma once
// Running applications and the shared workspace: NSRunningApplication and
// NSWorkspace (its list of running applications, observed for launches;
// opening URLs and files).
#include "app/core/platform.hpp"

namespace floatmere::macos {

class MacWorkspace final : public Workspace {
public:
    std::vector<RunningApplication> runningApplications(const std::string& bundleIdentifier) const override;
    Subscription observeLaunches(std::function<void(const std::optional<RunningApplication>&)> handler) override;
    bool openURL(const std::string& url) override;
    bool openFile(const std::string& path) override;
};

}  // namespace floatmere::macos
