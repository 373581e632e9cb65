#include "platform/shared/attribute_writes.hpp"

#include <algorithm>
#include <utility>

namespace floatmere {

void AttributeWrites::put(const AXElementRef& element, const std::string& attribute, const AXAttributeValue& value) {
    const auto same = std::find_if(waiting_.begin(), waiting_.end(), [&](const Write& w) {
        return w.attribute == attribute && w.element->isSameElement(*element);
    });
    if (same != waiting_.end())
        same->value = value;
    else
        waiting_.push_back(Write{element, attribute, value});
}

std::optional<AttributeWrites::Write> AttributeWrites::take() {
    if (waiting_.empty()) return std::nullopt;
    Write next = std::move(waiting_.front());
    waiting_.pop_front();
    return next;
}

}  // namespace floatmere
