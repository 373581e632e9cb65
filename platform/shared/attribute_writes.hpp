#pragma once
// The moves waiting for an accessibility backend's background queue: at
// most one per window, the latest place winning,
// taken in the order they were first asked for. Not thread-safe: a backend
// whose queue runs on another thread guards it with its own lock.
#include <deque>
#include <optional>

#include "app/core/platform.hpp"

namespace floatmere {

class AttributeWrites {
public:
    struct Write {
        AXElementRef element;
        Point origin;
    };

    // Queues the move, or gives its place to the one already waiting for
    // the same window.
    void put(const AXElementRef& element, Point origin);
    // The next write to make; none when none waits.
    std::optional<Write> take();
    void clear() { waiting_.clear(); }
    bool empty() const { return waiting_.empty(); }

private:
    std::deque<Write> waiting_;
};

}  // namespace floatmere
