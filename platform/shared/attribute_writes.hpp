#pragma once
// The attribute writes waiting for an accessibility backend's background
// queue: at most one per element and attribute, the latest value winning,
// taken in the order they were first asked for. Not thread-safe: a backend
// whose queue runs on another thread guards it with its own lock.
#include <deque>
#include <optional>
#include <string>

#include "app/core/platform.hpp"

namespace floatmere {

class AttributeWrites {
public:
    struct Write {
        AXElementRef element;
        std::string attribute;
        AXAttributeValue value;
    };

    // Queues the write, or gives its value to the one already waiting for
    // the same element and attribute.
    void put(const AXElementRef& element, const std::string& attribute, const AXAttributeValue& value);
    // The next write to make; none when none waits.
    std::optional<Write> take();
    void clear() { waiting_.clear(); }
    bool empty() const { return waiting_.empty(); }

private:
    std::deque<Write> waiting_;
};

}  // namespace floatmere
