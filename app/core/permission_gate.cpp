#include "app/core/permission_gate.hpp"

#include <vector>

namespace floatmere {

PermissionGate::PermissionGate(Clock& clock, Accessibility& accessibility)
    : clock_(clock), accessibility_(accessibility) {}

PermissionGate::~PermissionGate() {
    if (timer_) timer_->invalidate();
}

bool PermissionGate::granted() const { return accessibility_.isProcessTrusted(); }

bool PermissionGate::grantedWithPrompt() { return accessibility_.isProcessTrustedWithPrompt(); }

Subscription PermissionGate::whenGranted(std::function<bool()> step) {
    const std::uint64_t id = next_++;
    waiting_.emplace(id, std::move(step));
    if (!timer_) timer_ = clock_.scheduleRepeating(kPollInterval, [this](Timer& timer) { poll(timer); });
    return Subscription([this, id] { waiting_.erase(id); });
}

void PermissionGate::poll(Timer& timer) {
    if (!waiting_.empty() && granted()) {
        // A step may end other subscriptions, or start new ones: each of
        // those there now runs once, if it is still there.
        std::vector<std::uint64_t> ids;
        for (const auto& entry : waiting_) ids.push_back(entry.first);
        for (const auto id : ids) {
            const auto found = waiting_.find(id);
            if (found == waiting_.end()) continue;
            auto step = found->second;
            if (step()) waiting_.erase(id);
        }
    }
    if (!waiting_.empty()) return;
    timer.invalidate();
    timer_ = nullptr;
}

}  // namespace floatmere
