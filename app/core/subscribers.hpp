#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "app/core/subscription.hpp"

namespace floatmere {

// Whoever asked to be told of an event, until their subscription ends. An
// owner keeps it as a member, so it outlives every subscription it hands
// out. Main thread only.
template <typename... Args>
class Subscribers {
public:
    Subscription add(std::function<void(Args...)> handler) {
        const std::uint64_t id = next_++;
        handlers_.emplace(id, std::move(handler));
        return Subscription([this, id] { handlers_.erase(id); });
    }

    // Tells each one subscribed now; a handler may subscribe or cancel meanwhile.
    void tell(Args... args) const {
        std::vector<std::function<void(Args...)>> told;
        for (const auto& entry : handlers_) told.push_back(entry.second);
        for (const auto& handler : told) handler(args...);
    }

private:
    std::map<std::uint64_t, std::function<void(Args...)>> handlers_;  // in the order they came
    std::uint64_t next_ = 0;
};

}  // namespace floatmere
