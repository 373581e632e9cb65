#pragma once
// The application object, status bar and windows of the simulated desktop.
#include <memory>
#include <optional>
#include <string>

#include "app/core/platform.hpp"

namespace floatmere::sim {

class SimClock;

class SimApplication final : public Application {
public:
    explicit SimApplication(SimClock& clock) : clock_(clock) {}

    void setDelegate(ApplicationDelegate* delegate) override { delegate_ = delegate; }
    void setActivationPolicy(ActivationPolicy policy) override { policy_ = policy; }
    int run() override;
    bool isActive() const override { return active_; }
    Subscription observeActive(std::function<void(bool)> handler) override;
    void activateIgnoringOtherApps() override;
    void terminate() override;
    std::optional<std::string> applicationIconName() const override { return "AppIcon"; }
    std::unique_ptr<StatusItem> statusItem(double length) override;
    std::unique_ptr<Window> windowWithContent(std::shared_ptr<HostedView> content) override;

private:
    SimClock& clock_;
    ApplicationDelegate* delegate_ = nullptr;
    ActivationPolicy policy_ = ActivationPolicy::regular;
    bool active_ = false;
};

}  // namespace floatmere::sim
