#pragma once
// The application object, the status bar, menus and windows (AppKit).
#include <memory>

#include "app/core/platform.hpp"

namespace floatmere::macos {

class MacApplication final : public Application {
public:
    // Makes the shared application object; nothing else may come first.
    MacApplication();
    ~MacApplication() override;

    void setDelegate(ApplicationDelegate* delegate) override;
    void setActivationPolicy(ActivationPolicy policy) override;
    int run() override;
    bool isActive() const override;
    Subscription observeActive(std::function<void(bool)> handler) override;
    void activateIgnoringOtherApps() override;
    void terminate() override;
    std::optional<std::string> applicationIconName() const override;
    std::unique_ptr<StatusItem> statusItem(double length) override;
    std::unique_ptr<Window> windowWithContent(std::shared_ptr<HostedView> content) override;

private:
    struct Objects;
    std::unique_ptr<Objects> objects_;
};

}  // namespace floatmere::macos
