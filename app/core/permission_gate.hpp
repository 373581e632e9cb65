#pragma once
// The one owner of the Accessibility permission: everything that needs it
// asks here, and whatever waits for it is told from one poll.
//
// macOS tells nobody when the permission is granted or withdrawn, so while
// anything waits for it, it is asked every 2.0 s; the poll stops once nobody
// waits. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "app/core/platform.hpp"
#include "app/core/subscription.hpp"

namespace floatmere {

class PermissionGate {
public:
    static constexpr double kPollInterval = 2.0;

    PermissionGate(Clock& clock, Accessibility& accessibility);
    // Stops the poll.
    ~PermissionGate();
    PermissionGate(const PermissionGate&) = delete;
    PermissionGate& operator=(const PermissionGate&) = delete;

    // Whether the application holds the permission now.
    bool granted() const;
    // The same; when it is missing, the system asks the user for it.
    bool grantedWithPrompt();

    // `step` runs at each poll that finds the permission, until it returns
    // true (done) or the subscription ends. The poll starts now when it is
    // not running yet.
    Subscription whenGranted(std::function<bool()> step);

private:
    void poll(Timer& timer);

    Clock& clock_;
    Accessibility& accessibility_;
    std::map<std::uint64_t, std::function<bool()>> waiting_;  // in the order they came
    std::uint64_t next_ = 0;
    std::shared_ptr<Timer> timer_;
};

}  // namespace floatmere
