#pragma once
// The settings window's content. It keeps no state: every drawing is worked
// out afresh from the settings model and the application's icon, and only its
// six switches write to the model.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/log.hpp"
#include "app/core/options.hpp"
#include "app/core/platform.hpp"
#include "app/core/view_node.hpp"
#include "app/settings/settings.hpp"

namespace floatmere {

inline constexpr const char* kAccessibilitySettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
inline constexpr const char* kLoginItemsSettingsURL =
    "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";

class SettingsView final : public HostedView {
public:
    // What the buttons reach: the workspace, Safari, the application object,
    // the log's location, who asks whether to forget places and sizes, and
    // who watches whether the permission takes.
    struct Services {
        Workspace& workspace;
        SafariExtensions& safariExtensions;
        Application& application;
        Log& log;
        std::function<void()> forgetPlacesAndSizes;
        // Told each time the user is sent to the Accessibility settings.
        std::function<void()> sentToAccessibilitySettings;
    };

    SettingsView(std::shared_ptr<Settings> s, std::optional<std::string> iconName, Services services);

    ViewNode body() override;
    Subscription observeInvalidation(std::function<void()> redraw) override;

private:
    ViewNode header() const;
    ViewNode permissionBanner() const;
    ViewNode extensionCard() const;
    ViewNode optionsCard() const;
    ViewNode footer() const;
    ViewNode option(const Options::Row& row) const;
    ViewNode loginItemApproval() const;

    std::shared_ptr<Settings> s_;
    std::optional<std::string> iconName_;
    Services services_;
};

}  // namespace floatmere
