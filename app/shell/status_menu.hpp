#pragma once
// The status-bar item and its menu: a status line that tells whether
// Floatmere works or needs the Accessibility permission, the free-dragging
// switch, "Bring PiP Here", the way to the settings window, and Quit. The
// menu is built anew each time the settings are applied.
#include <functional>
#include <memory>
#include <string>

#include "app/core/permission_gate.hpp"
#include "app/core/platform.hpp"
#include "app/settings/settings.hpp"

namespace floatmere {

class StatusMenu final : public ActionTarget {
public:
    // What the menu's items do.
    struct Actions {
        std::function<void()> showSettings;
        std::function<void()> bringPiPHere;
        // Whether there is an open PiP window to bring.
        std::function<bool()> hasPiPWindow;
    };

    StatusMenu(Application& application, const PermissionGate& permission, Settings& settings, Actions actions);
    StatusMenu(const StatusMenu&) = delete;
    StatusMenu& operator=(const StatusMenu&) = delete;

    // Creates the status item with its symbol.
    void install();
    // Shows the item while the settings want it, dimmed while free dragging
    // is off, and builds its menu anew.
    void apply();

    // "showSettings", "toggleEnabled" and "bringPiPHere".
    void performAction(const std::string& selector) override;
    // "bringPiPHere" needs the permission and an open PiP window.
    bool validateAction(const std::string& selector) override;

private:
    void rebuild();

    Application& application_;
    const PermissionGate& permission_;
    Settings& settings_;
    Actions actions_;
    std::unique_ptr<StatusItem> item_;  // from install on
};

}  // namespace floatmere
