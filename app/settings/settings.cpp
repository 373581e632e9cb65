#include "app/settings/settings.hpp"
#include "app/core/identity.hpp"

namespace floatmere {

std::shared_ptr<Settings> Settings::make(const Platform& platform, Log& log) {
    return std::make_shared<Settings>(Passkey{}, platform, log);
}

Settings::Settings(Passkey, const Platform& platform, Log& log)
    : defaults_(platform.preferences.standard()),
      loginItem_(platform.loginItem),
      safariExtensions_(platform.safariExtensions),
      clock_(platform.clock),
      log_(log),
      accessibilityOK_(platform.accessibility.isProcessTrusted()) {
    for (const auto& row : Options::all())
        if (row.stored) options_[static_cast<std::size_t>(row.option)] = Options::stored(defaults_, row.option);
    readLoginItem();
}

void Settings::readLoginItem() {
    loginItemStatus_ = loginItem_.status();
    options_[static_cast<std::size_t>(Option::openAtLogin)] = loginItemStatus_ == LoginItemStatus::enabled;
}

void Settings::refreshLoginItem() {
    publishWillChange();
    readLoginItem();
}

Subscription Settings::observeWillChange(std::function<void()> observer) {
    const int id = nextObserver_++;
    observers_.emplace(id, std::move(observer));
    return Subscription([weak = weak_from_this(), id] {
        if (auto self = weak.lock()) self->observers_.erase(id);
    });
}

void Settings::publishWillChange() {
    // A copy: an observer may subscribe or cancel while it is told.
    const auto observers = observers_;
    for (const auto& [id, observer] : observers)
        if (observers_.count(id)) observer();
}

void Settings::runOnChange() {
    // A copy: the callback may replace itself.
    if (auto callback = onChange) callback();
}

void Settings::set(Option option, bool value) {
    publishWillChange();
    options_[static_cast<std::size_t>(option)] = value;
    const Options::Row& row = Options::row(option);
    if (row.stored) {
        defaults_.setObject(row.key, PlistValue(value));
    } else {
        // The system may refuse, or register the item and wait for the
        // user's approval: the switch shows what it did, not what was asked.
        std::string error;
        if (!(value ? loginItem_.registerItem(error) : loginItem_.unregisterItem(error)))
            log_.write(std::string("login item could not be ") + (value ? "registered: " : "unregistered: ") + error);
        readLoginItem();
        if (value && loginItemStatus_ == LoginItemStatus::requiresApproval)
            log_.write("login item waits for approval in Login Items");
    }
    runOnChange();
}

void Settings::setAccessibilityOK(bool value) {
    publishWillChange();
    accessibilityOK_ = value;
}

void Settings::setExtensionEnabled(bool value) {
    publishWillChange();
    extensionEnabled_ = value;
}

void Settings::setPermissionTrouble(PermissionTrouble trouble) {
    if (trouble == permissionTrouble_) return;
    publishWillChange();
    permissionTrouble_ = trouble;
}

void Settings::refreshExtensionState() {
    // The query keeps the model alive until its answer has been applied.
    safariExtensions_.getState(
        Identity::kExtensionIdentifier,
        [self = shared_from_this()](std::optional<ExtensionState> state, std::optional<std::string>) {
            const bool enabled = state && state->isEnabled;
            self->clock_.post([self, enabled] { self->setExtensionEnabled(enabled); });
        });
}

}  // namespace floatmere
