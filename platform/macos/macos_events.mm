#include "platform/macos/macos_events.hpp"

#import <AppKit/AppKit.h>
#import <ApplicationServices/ApplicationServices.h>

namespace floatmere::macos {

// The seam names event fields and tap locations by their numbers in CoreGraphics.
static_assert(static_cast<CGEventTapLocation>(EventTapLocation::session) == kCGSessionEventTap);
static_assert(static_cast<CGEventTapLocation>(EventTapLocation::annotatedSession) == kCGAnnotatedSessionEventTap);

namespace {

// A CGEventRef, owned (a copy) or borrowed (the event a tap is looking at).
class MacEvent final : public Event {
public:
    MacEvent(CGEventRef ref, bool owned) : ref_(ref), owned_(owned) {}
    ~MacEvent() override {
        if (owned_) CFRelease(ref_);
    }
    MacEvent(const MacEvent&) = delete;
    MacEvent& operator=(const MacEvent&) = delete;

    // A tap's notice that the system switched it off may come without an
    // event; the accessors then answer as for an empty one.
    EventType type() const override { return ref_ ? static_cast<EventType>(CGEventGetType(ref_)) : EventType::null; }
    Point location() const override {
        if (!ref_) return {};
        const CGPoint p = CGEventGetLocation(ref_);
        return {p.x, p.y};
    }
    std::int64_t userData() const override {
        return ref_ ? CGEventGetIntegerValueField(ref_, kCGEventSourceUserData) : 0;
    }
    void setUserData(std::int64_t value) override {
        if (ref_) CGEventSetIntegerValueField(ref_, kCGEventSourceUserData, value);
    }
    std::int64_t windowUnderPointer() const override {
        return ref_ ? CGEventGetIntegerValueField(ref_, kCGMouseEventWindowUnderMousePointer) : 0;
    }

    CGEventRef ref() const { return ref_; }

private:
    CGEventRef ref_;
    bool owned_;
};

// A session or HID tap: its mach port, and its run-loop source once added.
class MacEventTap final : public EventTap {
public:
    MacEventTap(EventTapCallback callback, void* userInfo) : callback_(callback), userInfo_(userInfo) {}
    ~MacEventTap() override {
        if (source_) {
            CFRunLoopRemoveSource(CFRunLoopGetMain(), source_, kCFRunLoopCommonModes);
            CFRelease(source_);
        }
        if (port_) {
            CGEventTapEnable(port_, false);
            CFMachPortInvalidate(port_);
            CFRelease(port_);
        }
    }
    MacEventTap(const MacEventTap&) = delete;
    MacEventTap& operator=(const MacEventTap&) = delete;

    // Runs on the main thread for every event of the mask. It does nothing but
    // hand the event to the logic's callback: a tap whose callback is slow is
    // switched off by the system.
    static CGEventRef deliver(CGEventTapProxy, CGEventType type, CGEventRef event, void* userInfo) {
        auto* tap = static_cast<MacEventTap*>(userInfo);
        MacEvent wrapped(event, false);
        Event* result = tap->callback_(static_cast<EventType>(type), wrapped, tap->userInfo_);
        if (!result) return nullptr;
        if (result == &wrapped) return event;
        // A replacement event is released by the system after the original.
        auto* replacement = dynamic_cast<MacEvent*>(result);
        return replacement ? static_cast<CGEventRef>(const_cast<void*>(CFRetain(replacement->ref()))) : event;
    }

    CFMachPortRef port_ = nullptr;
    CFRunLoopSourceRef source_ = nullptr;

private:
    EventTapCallback callback_;
    void* userInfo_;
};

MacEventTap* macTap(const EventTapRef& tap) { return dynamic_cast<MacEventTap*>(tap.get()); }

}  // namespace

Point MacEvents::mouseLocation() const {
    const NSPoint p = NSEvent.mouseLocation;
    return {p.x, p.y};
}

EventTapRef MacEvents::createTap(EventTapLocation location, std::uint64_t mask, EventTapCallback callback,
                                 void* userInfo) {
    auto tap = std::make_shared<MacEventTap>(callback, userInfo);
    tap->port_ = CGEventTapCreate(static_cast<CGEventTapLocation>(location), kCGHeadInsertEventTap,
                                  kCGEventTapOptionDefault, mask, &MacEventTap::deliver, tap.get());
    // No port without the Accessibility permission.
    if (!tap->port_) return nullptr;
    return tap;
}

void MacEvents::addTapToMainRunLoop(const EventTapRef& tap) {
    MacEventTap* mac = macTap(tap);
    if (!mac || mac->source_) return;
    mac->source_ = CFMachPortCreateRunLoopSource(kCFAllocatorDefault, mac->port_, 0);
    if (mac->source_) CFRunLoopAddSource(CFRunLoopGetMain(), mac->source_, kCFRunLoopCommonModes);
}

void MacEvents::enableTap(const EventTapRef& tap, bool enable) {
    if (MacEventTap* mac = macTap(tap)) CGEventTapEnable(mac->port_, enable);
}

std::unique_ptr<Event> MacEvents::copy(const Event& event) {
    const auto* mac = dynamic_cast<const MacEvent*>(&event);
    if (!mac || !mac->ref()) return nullptr;
    CGEventRef copied = CGEventCreateCopy(mac->ref());
    if (!copied) return nullptr;
    return std::make_unique<MacEvent>(copied, true);
}

void MacEvents::post(EventTapLocation location, const Event& event) {
    const auto* mac = dynamic_cast<const MacEvent*>(&event);
    if (!mac || !mac->ref()) return;
    // Replays are posted where the session's events enter, ahead of the tap
    // at the annotated location, so they are routed as the user's own and
    // pass the tap by the logic's marker.
    CGEventPost(static_cast<CGEventTapLocation>(location), mac->ref());
}

bool MacEvents::leftButtonDown() const {
    return CGEventSourceButtonState(kCGEventSourceStateCombinedSessionState, kCGMouseButtonLeft);
}

}  // namespace floatmere::macos
