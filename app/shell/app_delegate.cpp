#include "app/shell/app_delegate.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "app/core/identity.hpp"
#include "app/shell/settings_view.hpp"

namespace floatmere {

namespace {

constexpr double kTrustPollInterval = 2.0;
constexpr const char* kDidShowWelcome = "didShowWelcome";

// Reads a key as the store's boolean getter does: numbers and the texts
// "YES", "true" or a non-zero integer count as true; anything else, or
// nothing, as false.
bool storedFlag(const PreferencesDomain& defaults, const char* key) {
    const auto stored = defaults.object(key);
    if (!stored) return false;
    if (auto b = stored->boolValue()) return *b;
    if (auto n = stored->numberValue()) return *n != 0;
    if (const std::string* s = stored->stringValue()) {
        std::string lower(*s);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower == "yes" || lower == "true") return true;
        return std::strtol(s->c_str(), nullptr, 10) != 0;
    }
    return false;
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::make(const Platform& platform, std::shared_ptr<Settings> settings,
                                               PiPActivity& activity) {
    return std::make_shared<AppDelegate>(Passkey{}, platform, std::move(settings), activity);
}

AppDelegate::AppDelegate(Passkey, const Platform& platform, std::shared_ptr<Settings> settings, PiPActivity& activity)
    : platform_(platform),
      activity_(activity),
      log_(platform_.clock, platform_.environment),
      lookup_(platform_.workspace, platform_.accessibility, activity_, log_),
      placement_(platform_.preferences.standard(), platform_.screens),
      glide_(platform_.clock, platform_.windowServer, lookup_, activity_),
      controller_(platform_, lookup_, activity_, placement_, log_),
      watcher_(std::make_shared<OpenWatcher>(platform_, lookup_, activity_, glide_, placement_, log_)),
      relocator_(std::make_shared<PiPRelocator>(platform_, lookup_, activity_, glide_, placement_, log_)),
      settings_(std::move(settings)) {}

void AppDelegate::applicationDidFinishLaunching() {
    Accessibility& accessibility = platform_.accessibility;
    log_.write(std::string("launched, Accessibility trusted: ") +
               (accessibility.isProcessTrusted() ? "true" : "false"));

    item_ = platform_.application.statusItem(kSquareStatusItemLength);
    if (item_ && item_->hasButton()) item_->setButtonImage("pip", "Safari Floatmere");

    settings_->onChange = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->apply();
    };
    apply();

    const bool trustedAtLaunch = accessibility.isProcessTrustedWithPrompt();

    PreferencesDomain& defaults = platform_.preferences.standard();
    if (!storedFlag(defaults, kDidShowWelcome)) {
        defaults.setObject(kDidShowWelcome, PlistValue(true));
        showSettings();
    }

    // Coming back to the application (from Safari's settings, say) refreshes
    // what the settings window shows.
    bag_.push_back(platform_.application.observeActive([weak = weak_from_this()](bool active) {
        if (!active) return;
        if (auto self = weak.lock()) {
            self->settings_->refreshExtensionState();
            self->settings_->setAccessibilityOK(self->platform_.accessibility.isProcessTrusted());
        }
    }));

    relocator_->start();
    // The windows the agent announces are the ones a press may be withheld on.
    watcher_->onAgentWindow = [weak = weak_from_this()](const AXElementRef& window, std::int32_t pid) {
        if (auto self = weak.lock()) self->controller_.agentWindowSeen(window, pid);
    };

    if (trustedAtLaunch && controller_.start()) {
        watcher_->start();
        relocator_->canAct(controller_.agentWindowsAtStart());
        return;
    }
    showSettings();
    scheduleTrustPoll();
}

void AppDelegate::scheduleTrustPoll() {
    // The run loop keeps the timer; it stops itself once everything runs.
    platform_.clock.scheduleRepeating(kTrustPollInterval, [weak = weak_from_this()](Timer& timer) {
        auto self = weak.lock();
        if (!self) {
            // Nobody left to start: polling on would do nothing forever.
            timer.invalidate();
            return;
        }
        // The tap cannot exist without the permission: no attempt until then.
        if (!self->platform_.accessibility.isProcessTrusted() || !self->controller_.start()) return;
        timer.invalidate();
        self->watcher_->start();
        self->relocator_->canAct(self->controller_.agentWindowsAtStart());
        self->settings_->setAccessibilityOK(true);
        self->apply();
    });
}

void AppDelegate::apply() {
    controller_.enabled = settings_->freeDragging();
    if (!item_) return;
    item_->setVisible(settings_->showMenuBarIcon());
    // The icon is dimmed while free dragging is off.
    if (item_->hasButton()) item_->setButtonAppearsDisabled(!settings_->freeDragging());
    rebuildMenu();
}

void AppDelegate::toggleEnabled() { settings_->setFreeDragging(!settings_->freeDragging()); }

bool AppDelegate::applicationShouldHandleReopen(bool) {
    showSettings();
    return true;
}

void AppDelegate::performAction(const std::string& selector) {
    if (selector == "showSettings")
        showSettings();
    else if (selector == "toggleEnabled")
        toggleEnabled();
    else if (selector == "bringPiPHere")
        relocator_->bringHere();
}

bool AppDelegate::validateAction(const std::string& selector) {
    if (selector != "bringPiPHere") return true;
    return platform_.accessibility.isProcessTrusted() && relocator_->hasWindow();
}

void AppDelegate::showSettings() {
    // Fresh status flags before the window is shown; the extension's state
    // arrives later and redraws the card.
    settings_->setAccessibilityOK(platform_.accessibility.isProcessTrusted());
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

void AppDelegate::rebuildMenu() {
    if (!item_) return;
    Menu menu;

    // The status line follows the permission as it is now, not the model.
    MenuItem status;
    status.target = this;
    if (platform_.accessibility.isProcessTrusted()) {
        status.title = "Safari Floatmere is active";
    } else {
        status.title = "Accessibility permission needed…";
        status.action = "showSettings";
    }
    menu.items.push_back(status);
    menu.items.push_back(MenuItem::separatorItem());

    MenuItem freeDragging;
    freeDragging.title = "Free Dragging";
    freeDragging.action = "toggleEnabled";
    freeDragging.target = this;
    freeDragging.on = settings_->freeDragging();
    menu.items.push_back(freeDragging);

    MenuItem bringHere;
    bringHere.title = "Bring PiP Here";
    bringHere.action = "bringPiPHere";
    bringHere.target = this;
    menu.items.push_back(bringHere);

    MenuItem settingsItem;
    settingsItem.title = "Settings…";
    settingsItem.action = "showSettings";
    settingsItem.keyEquivalent = ",";
    settingsItem.target = this;
    menu.items.push_back(settingsItem);
    menu.items.push_back(MenuItem::separatorItem());

    // No target: the action goes up the responder chain to the application.
    MenuItem quit;
    quit.title = "Quit Safari Floatmere";
    quit.action = "terminate:";
    quit.keyEquivalent = "q";
    menu.items.push_back(quit);

    item_->setMenu(std::move(menu));
}

}  // namespace floatmere
