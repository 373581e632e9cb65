/*
 * Move-only owner of a cancel callback, which runs on reset, on destruction or when another
 * subscription is assigned over it.
 */
#pragma once
#include <functional>
#include <utility>

namespace floatmere {

// Keeps a registration alive; cancelling happens when the last owner lets go.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    // Emptying the source leaves its destructor nothing to cancel.
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        // The member is emptied before the call, so a callback that re-enters reset() does not run
        // twice.
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }

private:
    std::function<void()> cancel_;
};

}  // namespace floatmere
