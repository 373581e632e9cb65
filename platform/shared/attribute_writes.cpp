#include "platform/shared/attribute_writes.hpp"

#include <algorithm>
#include <utility>

namespace floatmere {

void AttributeWrites::put(const AXElementRef& element, Point origin) {
    const auto same = std::find_if(waiting_.begin(), waiting_.end(),
                                   [&](const Write& w) { return w.element->isSameElement(*element); });
    if (same != waiting_.end())
        same->origin = origin;
    else
        waiting_.push_back(Write{element, origin});
}

std::optional<AttributeWrites::Write> AttributeWrites::take() {
    if (waiting_.empty()) return std::nullopt;
    Write next = std::move(waiting_.front());
    waiting_.pop_front();
    return next;
}

}  // namespace floatmere
