#pragma once
// The application delegate: owns the drag controller, the opening watcher,
// the glide, the status item and the settings window for the life of the
// process, obtains the Accessibility permission and applies the settings
// whenever one of them changes.
#include <memory>
#include <string>
#include <vector>

#include "app/core/log.hpp"
#include "app/core/platform.hpp"
#include "app/drag/drag_controller.hpp"
#include "app/pip/open_watcher.hpp"
#include "app/pip/pip_activity.hpp"
#include "app/pip/pip_glide.hpp"
#include "app/pip/pip_lookup.hpp"
#include "app/pip/pip_relocator.hpp"
#include "app/placement/placement.hpp"
#include "app/settings/settings.hpp"

namespace floatmere {

class AppDelegate final : public ApplicationDelegate,
                          public ActionTarget,
                          public std::enable_shared_from_this<AppDelegate> {
    struct Passkey {};

public:
    // Always shared: timers and observers hold the delegate weakly. The
    // settings model and the activity are the process's, made by the entry
    // point.
    static std::shared_ptr<AppDelegate> make(const Platform& platform, std::shared_ptr<Settings> settings,
                                             PiPActivity& activity);

    AppDelegate(Passkey, const Platform& platform, std::shared_ptr<Settings> settings, PiPActivity& activity);
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    void applicationDidFinishLaunching() override;
    // Opening the running application again is the way back to the settings
    // while the status-bar icon is hidden.
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;
    // Menu actions: "showSettings", "toggleEnabled" and "bringPiPHere".
    void performAction(const std::string& selector) override;
    // "bringPiPHere" needs the permission and an open PiP window.
    bool validateAction(const std::string& selector) override;

    // Pushes the settings into the drag controller, the status item and the menu.
    void apply();
    void toggleEnabled();
    void showSettings();
    void rebuildMenu();

    const DragController& dragController() const { return controller_; }

private:
    void scheduleTrustPoll();

    // Copied: the objects below keep references to it.
    const Platform platform_;
    PiPActivity& activity_;
    Log log_;
    PiPLookup lookup_;
    Placement placement_;
    PiPGlide glide_;

    DragController controller_;
    std::shared_ptr<OpenWatcher> watcher_;
    std::shared_ptr<PiPRelocator> relocator_;
    std::shared_ptr<Settings> settings_;
    std::unique_ptr<StatusItem> item_;        // from launch on
    std::unique_ptr<Window> settingsWindow_;  // from the first showSettings on
    std::vector<Subscription> bag_;           // the activation observer
};

}  // namespace floatmere
