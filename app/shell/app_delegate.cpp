#include "app/shell/app_delegate.hpp"

#include "app/core/identity.hpp"
#include "app/shell/settings_view.hpp"

namespace floatmere {

namespace {

constexpr const char* kDidShowWelcome = "didShowWelcome";
// Switching Floatmere on in the list takes effect at once, and the poll sees
// it within 2 s: still missing this long after the user was sent there, it
// did not take.
constexpr double kNotTakenAfter = 10.0;

// Its buttons in order: this setup (the default), every setup, cancel.
const Question kForgetQuestion{
    "Forget places and sizes?",
    "New PiP windows open where and as big as macOS makes them until you place or size one again. "
    "Windows open now stay where they are.",
    {"Forget for This Display Setup", "Forget for All Display Setups", "Cancel"}};

// What the log says was forgotten.
std::string forgottenText(Placement::Scope scope, const Placement::Forgotten& f) {
    std::vector<std::string> parts;
    auto setups = [](std::size_t n, const char* what) {
        return std::string(what) + " of " + std::to_string(n) + (n == 1 ? " display setup" : " display setups");
    };
    std::string text;
    if (scope == Placement::Scope::thisSetup) {
        text = "forgot places and sizes of display setup " + (f.setup.empty() ? std::string("(none)") : f.setup);
        if (f.setupCenters) parts.emplace_back("place");
        if (f.setupSizes) parts.emplace_back("size");
    } else {
        text = "forgot all places and sizes";
        if (f.lastCenter) parts.emplace_back("last place");
        if (f.lastSize) parts.emplace_back("last size");
        if (f.setupCenters) parts.push_back(setups(f.setupCenters, "places"));
        if (f.setupSizes) parts.push_back(setups(f.setupSizes, "sizes"));
    }
    text += ": ";
    if (parts.empty()) return text + "nothing was kept";
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
    return text;
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::make(const Platform& platform, std::shared_ptr<Settings> settings,
                                               PiPHolder& holder, PermissionGate& permission, Log& log) {
    return std::make_shared<AppDelegate>(Passkey{}, platform, std::move(settings), holder, permission, log);
}

AppDelegate::AppDelegate(Passkey, const Platform& platform, std::shared_ptr<Settings> settings, PiPHolder& holder,
                         PermissionGate& permission, Log& log)
    : platform_(platform),
      holder_(holder),
      permission_(permission),
      log_(log),
      windows_(platform_, holder_, permission_, log_),
      placement_(platform_.preferences.standard(), platform_.screens),
      glide_(platform_.clock, platform_.windowServer, windows_, holder_),
      glides_(windows_, glide_, permission_, placement_, log_),
      controller_(platform_, windows_, holder_, permission_, placement_, log_),
      watcher_(std::make_shared<OpenWatcher>(platform_, windows_, holder_, glides_, permission_, placement_, log_)),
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
            // Back from Login Items, the item may have been approved or removed.
            self->settings_->refreshLoginItem();
        }
    }));

    relocator_->start();
    if (trustedAtLaunch && startWorking()) return;
    showSettings();
    // The tap cannot exist without the permission: no attempt until then.
    permissionWait_ = permission_.whenGranted([this] {
        if (!startWorking()) return false;
        settings_->setPermissionTrouble(PermissionTrouble::none);
        settings_->setAccessibilityOK(true);
        apply();
        return true;
    });
}

bool AppDelegate::startWorking() {
    // Asked only with the permission there: a tap refused then is the
    // permission not working.
    if (!controller_.start()) {
        settings_->setPermissionTrouble(PermissionTrouble::noEventTap);
        return false;
    }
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

void AppDelegate::applicationWillTerminate() { log_.flush(); }

void AppDelegate::showSettings() {
    // Fresh status flags and login item before the window is shown; the
    // extension's state arrives later and redraws the card.
    settings_->setAccessibilityOK(permission_.granted());
    settings_->refreshLoginItem();
    settings_->refreshExtensionState();

    Application& application = platform_.application;
    if (!settingsWindow_) {
        auto view = std::make_shared<SettingsView>(
            settings_, application.applicationIconName(),
            SettingsView::Services{platform_.workspace, platform_.safariExtensions, application, log_,
                                   [this] { askToForget(); }, [this] { sentToAccessibilitySettings(); }});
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

void AppDelegate::sentToAccessibilitySettings() {
    // Only the latest visit counts: the user may go there again meanwhile.
    const std::uint64_t visit = ++visitsToAccessibilitySettings_;
    platform_.clock.after(kNotTakenAfter, [weak = weak_from_this(), visit] {
        const auto self = weak.lock();
        if (!self || visit != self->visitsToAccessibilitySettings_ || self->permission_.granted()) return;
        self->settings_->setAccessibilityOK(false);
        self->settings_->setPermissionTrouble(PermissionTrouble::notTaken);
    });
}

void AppDelegate::askToForget() {
    settingsWindow_->ask(kForgetQuestion, [weak = weak_from_this()](std::size_t button) {
        const auto self = weak.lock();
        if (!self || button > 1) return;
        const auto scope = button == 0 ? Placement::Scope::thisSetup : Placement::Scope::anySetup;
        self->log_.write(forgottenText(scope, self->placement_.forget(scope)));
    });
}

}  // namespace floatmere
