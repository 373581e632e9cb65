#pragma once
// The application's settings model: the options the user switches and
// two status flags the application refreshes from the system. Options are
// persisted as they are written; observers hear of every write before it
// happens, the shell after it has been persisted.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/core/log.hpp"
#include "app/core/options.hpp"
#include "app/core/platform.hpp"
#include "app/core/subscription.hpp"

namespace floatmere {

// Why the Accessibility permission does not work, when the application can
// tell: still missing some seconds after the user was sent to grant it (an
// entry of an earlier copy, say, switched on in vain), or granted while the
// event tap cannot be made.
enum class PermissionTrouble { none, notTaken, noEventTap };

class Settings : public std::enable_shared_from_this<Settings> {
    struct Passkey {};

public:
    // A model on these services; its creation reads every initial value.
    // Always shared: a pending extension-state query keeps it alive. The
    // entry point makes the process's one model and hands it down, with the
    // process's log.
    static std::shared_ptr<Settings> make(const Platform& platform, Log& log);

    Settings(Passkey, const Platform& platform, Log& log);
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    bool value(Option option) const { return options_[static_cast<std::size_t>(option)]; }
    // The login item's status as last read: openAtLogin is true exactly
    // while it is enabled.
    LoginItemStatus loginItemStatus() const { return loginItemStatus_; }
    bool accessibilityOK() const { return accessibilityOK_; }
    bool extensionEnabled() const { return extensionEnabled_; }
    PermissionTrouble permissionTrouble() const { return permissionTrouble_; }

    // No write is skipped for an unchanged value: each one is announced,
    // persisted (under its key, or as the login item) and reported again.
    // The login item is read back afterwards, so that openAtLogin tells what
    // the system did; a refusal is logged.
    void set(Option option, bool value);
    // Reads the login item's status again: the user may have approved or
    // removed it in System Settings meanwhile. Announced like a status flag.
    void refreshLoginItem();
    void setAccessibilityOK(bool value);
    void setExtensionEnabled(bool value);
    // A status flag too; set only when it changes, so that the poll that
    // keeps finding the same trouble does not redraw the window each time.
    void setPermissionTrouble(PermissionTrouble trouble);

    // Run after an option has been stored and persisted; one slot.
    std::function<void()> onChange;

    // The change notice, published before every write of any value. It does
    // not say what changed: observers read the model again when they redraw.
    Subscription observeWillChange(std::function<void()> observer);

    // Asks the system whether the browser extension is on; the answer is
    // stored in extensionEnabled later, on the main queue.
    void refreshExtensionState();

private:
    void publishWillChange();
    void runOnChange();
    void readLoginItem();

    PreferencesDomain& defaults_;
    LoginItem& loginItem_;
    SafariExtensions& safariExtensions_;
    Clock& clock_;
    Log& log_;

    LoginItemStatus loginItemStatus_ = LoginItemStatus::notRegistered;
    bool accessibilityOK_;
    bool extensionEnabled_ = false;
    PermissionTrouble permissionTrouble_ = PermissionTrouble::none;
    std::array<bool, Options::kCount> options_{};

    std::map<int, std::function<void()>> observers_;
    int nextObserver_ = 0;
};

}  // namespace floatmere
