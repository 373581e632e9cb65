#pragma once
// Input events (CoreGraphics): event taps on the main run loop, event fields,
// copies and posting; the pointer's location (AppKit).
#include "app/core/platform.hpp"

namespace floatmere::macos {

class MacEvents final : public Events {
public:
    Point mouseLocation() const override;
    EventTapRef createTap(EventTapLocation location, std::uint64_t mask, EventTapCallback callback,
                          void* userInfo) override;
    void addTapToMainRunLoop(const EventTapRef& tap) override;
    void enableTap(const EventTapRef& tap, bool enable) override;
    std::unique_ptr<Event> copy(const Event& event) override;
    void post(EventTapLocation location, const Event& event) override;
    bool leftButtonDown() const override;
};

}  // namespace floatmere::macos
