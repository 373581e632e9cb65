#pragma once
// The writes waiting for an accessibility backend's background queue: at
// most one per window, the latest winning, taken in the order they were
// first asked for. Not thread-safe: a backend whose queue runs on another
// thread guards it with its own lock.
#include <deque>
#include <functional>
#include <optional>

#include "app/core/platform.hpp"

namespace floatmere {

class AttributeWrites {
public:
    struct Write {
        AXElementRef element;
        BackgroundWrite write;
        std::function<void(BackgroundWriteResult)> done;
    };

    // Queues the write, or gives its place to the one already waiting for
    // the same window, whose `done` is dropped untold.
    void put(const AXElementRef& element, const BackgroundWrite& write,
             std::function<void(BackgroundWriteResult)> done = nullptr);
    // Drops the window's waiting write, if any.
    void remove(const AXElementRef& element);
    // The next write to make; none when none waits.
    std::optional<Write> take();
    void clear() { waiting_.clear(); }
    bool empty() const { return waiting_.empty(); }

private:
    std::deque<Write> waiting_;
};

}  // namespace floatmere
