#include "app/settings/settings.hpp"
#include "app/core/identity.hpp"

namespace floatmere {

std::shared_ptr<Settings> Settings::make(const Platform& platform) {
    return std::make_shared<Settings>(Passkey{}, platform);
}

Settings::Settings(Passkey, const Platform& platform)
    : defaults_(platform.preferences.standard()),
      loginItem_(platform.loginItem),
      safariExtensions_(platform.safariExtensions),
      clock_(platform.clock),
      accessibilityOK_(platform.accessibility.isProcessTrusted()) {
    for (const auto& row : Options::all())
        options_[static_cast<std::size_t>(row.option)] =
            row.stored ? Options::stored(defaults_, row.option) : loginItem_.status() == LoginItemStatus::enabled;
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
        // A refusal (the system may want the user's approval first) keeps the
        // value as written; the next launch reads the item's real status.
        std::string ignoredError;
        if (value)
            loginItem_.registerItem(ignoredError);
        else
            loginItem_.unregisterItem(ignoredError);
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
