#pragma once
// The application delegate: makes and wires the application's objects for
// the life of the process, starts them once the Accessibility permission is
// there, and applies the settings whenever one of them changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/log.hpp"
#include "app/core/permission_gate.hpp"
#include "app/core/platform.hpp"
#include "app/drag/drag_controller.hpp"
#include "app/pip/agent_windows.hpp"
#include "app/pip/glides.hpp"
#include "app/pip/open_watcher.hpp"
#include "app/pip/pip_glide.hpp"
#include "app/pip/pip_holder.hpp"
#include "app/pip/pip_relocator.hpp"
#include "app/placement/placement.hpp"
#include "app/settings/settings.hpp"
#include "app/shell/status_menu.hpp"

namespace floatmere {

class AppDelegate final : public ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
    struct Passkey {};

public:
    // Always shared: timers and observers hold the delegate weakly. The
    // settings model, the holder, the permission and the log are the
    // process's, made by the entry point.
    static std::shared_ptr<AppDelegate> make(const Platform& platform, std::shared_ptr<Settings> settings,
                                             PiPHolder& holder, PermissionGate& permission, Log& log);

    AppDelegate(Passkey, const Platform& platform, std::shared_ptr<Settings> settings, PiPHolder& holder,
                PermissionGate& permission, Log& log);
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    void applicationDidFinishLaunching() override;
    // Opening the running application again is the way back to the settings
    // while the status-bar icon is hidden.
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;
    // Lines the log still holds are written: the process exits next.
    void applicationWillTerminate() override;

    // Pushes the settings into the drag controller, the status item and the menu.
    void apply();
    void showSettings();

    const DragController& dragController() const { return controller_; }

private:
    // Starts free dragging, the agent's windows, the opening watcher and the
    // relocator; false when the event tap cannot be made.
    bool startWorking();
    // Asks on the settings window whether to forget the places and sizes of
    // this display setup or of all, and does as answered.
    void askToForget();
    // The user went to the Accessibility settings: if the permission is still
    // missing a while later, the settings say it did not take.
    void sentToAccessibilitySettings();

    // Copied: the objects below keep references to it.
    const Platform platform_;
    PiPHolder& holder_;
    PermissionGate& permission_;
    Log& log_;
    AgentWindows windows_;
    Placement placement_;
    PiPGlide glide_;
    Glides glides_;

    DragController controller_;
    std::shared_ptr<OpenWatcher> watcher_;
    std::shared_ptr<PiPRelocator> relocator_;
    std::shared_ptr<Settings> settings_;
    StatusMenu menu_;
    std::unique_ptr<Window> settingsWindow_;  // from the first showSettings on
    std::vector<Subscription> bag_;           // the activation observer
    Subscription permissionWait_;             // until everything runs
    std::uint64_t visitsToAccessibilitySettings_ = 0;
};

}  // namespace floatmere
