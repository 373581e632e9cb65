#include "app/shell/app_delegate.hpp"

#include "app/core/identity.hpp"
#include "app/shell/settings_view.hpp"

namespace floatmere {

namespace {

constexpr const char* kDidShowWelcome = "didShowWelcome";

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::make(const Platform& platform, std::shared_ptr<Settings> settings,
                                               PiPHolder& holder, PermissionGate& permission) {
    return std::make_shared<AppDelegate>(Passkey{}, platform, std::move(settings), holder, permission);
}

AppDelegate::AppDelegate(Passkey, const Platform& platform, std::shared_ptr<Settings> settings, PiPHolder& holder,
                         PermissionGate& permission)
    : platform_(platform),
      holder_(holder),
      permission_(permission),
      log_(platform_.clock, platform_.environment),
      windows_(platform_, holder_, permission_, log_),
      placement_(platform_.preferences.standard(), platform_.screens),
      glide_(platform_.clock, platform_.windowServer, windows_, holder_),
      glides_(windows_, glide_, permission_, placement_, log_),
      controller_(platform_, windows_, holder_, permission_, placement_, log_),
      watcher_(std::make_shared<OpenWatcher>(platform_, windows_, holder_, glides_, placement_, log_)),
      relocator_(std::make_shared<PiPRelocator>(platform_, windows_, holder_, glides_, permission_, placement_, log_)),
      settings_(std::move(settings)),
      menu_(platform_.application, permission_, *settings_,
            StatusMenu::Actions{[this] { showSettings(); }, [this] { relocator_->bringHere(); },
                                [this] { return relocator_->hasWindow(); }}) {}

void AppDelegate::applicationDidFinishLaunching() {
    log_.write(std::string("launched, Accessibility trusted: ") + (permission_.granted() ? "true" : "false"));

    menu_.install();

    settings_->onChange = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->apply();
    };
    apply();

    const bool trustedAtLaunch = permission_.grantedWithPrompt();

    PreferencesDomain& defaults = platform_.preferences.standard();
    if (!defaults.boolForKey(kDidShowWelcome)) {
        defaults.setObject(kDidShowWelcome, PlistValue(true));
        showSettings();
    }

    // Coming back to the application (from Safari's settings, say) refreshes
    // what the settings window shows.
    bag_.push_back(platform_.application.observeActive([weak = weak_from_this()](bool active) {
        if (!active) return;
        if (auto self = weak.lock()) {
            self->settings_->refreshExtensionState();
            self->settings_->setAccessibilityOK(self->permission_.granted());
        }
    }));

    relocator_->start();
    if (trustedAtLaunch && startWorking()) return;
    showSettings();
    // The tap cannot exist without the permission: no attempt until then.
    permissionWait_ = permission_.whenGranted([this] {
        if (!startWorking()) return false;
        settings_->setAccessibilityOK(true);
        apply();
        return true;
    });
}

bool AppDelegate::startWorking() {
    if (!controller_.start()) return false;
    windows_.start();
    watcher_->start();
    relocator_->canAct();
    return true;
}

void AppDelegate::apply() {
    controller_.setEnabled(settings_->value(Option::freeDragging));
    menu_.apply();
}

bool AppDelegate::applicationShouldHandleReopen(bool) {
    showSettings();
    return true;
}

void AppDelegate::showSettings() {
    // Fresh status flags before the window is shown; the extension's state
    // arrives later and redraws the card.
    settings_->setAccessibilityOK(permission_.granted());
    settings_->refreshExtensionState();

    Application& application = platform_.application;
    if (!settingsWindow_) {
        auto view = std::make_shared<SettingsView>(
            settings_, application.applicationIconName(),
            SettingsView::Services{platform_.workspace, platform_.safariExtensions, application, log_});
        settingsWindow_ = application.windowWithContent(std::move(view));
        settingsWindow_->setTitle(Identity::kSettingsWindowTitle);
        settingsWindow_->setStyleMask(StyleMask::titled | StyleMask::closable);
        // Closing only hides it: the same window comes back where it was left.
        settingsWindow_->setReleasedWhenClosed(false);
        settingsWindow_->center();
    }
    application.activateIgnoringOtherApps();
    settingsWindow_->makeKeyAndOrderFront();
}

}  // namespace floatmere
