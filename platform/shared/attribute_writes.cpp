#include "platform/shared/attribute_writes.hpp"

#include <algorithm>
#include <utility>

namespace floatmere {

void AttributeWrites::put(const AXElementRef& element, const BackgroundWrite& write,
                          std::function<void(BackgroundWriteResult)> done) {
    const auto same = std::find_if(waiting_.begin(), waiting_.end(),
                                   [&](const Write& w) { return w.element->isSameElement(*element); });
    if (same != waiting_.end()) {
        same->write = write;
        same->done = std::move(done);
    } else {
        waiting_.push_back(Write{element, write, std::move(done)});
    }
}

void AttributeWrites::remove(const AXElementRef& element) {
    std::erase_if(waiting_, [&](const Write& w) { return w.element->isSameElement(*element); });
}

std::optional<AttributeWrites::Write> AttributeWrites::take() {
    if (waiting_.empty()) return std::nullopt;
    Write next = std::move(waiting_.front());
    waiting_.pop_front();
    return next;
}

}  // namespace floatmere
