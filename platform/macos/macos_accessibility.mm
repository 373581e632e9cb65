#include "platform/macos/macos_accessibility.hpp"

#import <ApplicationServices/ApplicationServices.h>
#import <Foundation/Foundation.h>

#include <list>
#include <optional>

#include "platform/macos/macos_bridge.hpp"

namespace floatmere::macos {

namespace {

// One AXUIElementRef, released with the last shared reference.
class MacAXElement final : public AXElement {
public:
    // Takes over one reference.
    explicit MacAXElement(AXUIElementRef ref) : ref_(ref) {}
    ~MacAXElement() override { CFRelease(ref_); }
    MacAXElement(const MacAXElement&) = delete;
    MacAXElement& operator=(const MacAXElement&) = delete;

    AXUIElementRef ref() const { return ref_; }

    bool isSameElement(const AXElement& other) const override {
        const auto* mac = dynamic_cast<const MacAXElement*>(&other);
        return mac && CFEqual(ref_, mac->ref_);
    }

private:
    AXUIElementRef ref_;
};

// Every element handed to the logic gets the short messaging timeout first.
AXElementRef adopt(AXUIElementRef ref) {
    AXUIElementSetMessagingTimeout(ref, MacAccessibility::kMessagingTimeout);
    return std::make_shared<MacAXElement>(ref);
}

AXElementRef retain(AXUIElementRef ref) { return adopt(static_cast<AXUIElementRef>(CFRetain(ref))); }

AXUIElementRef elementRef(const AXElementRef& element) {
    const auto* mac = dynamic_cast<const MacAXElement*>(element.get());
    return mac ? mac->ref() : nullptr;
}

AXError toStatus(::AXError error) { return static_cast<AXError>(error); }

CFStringRef cfString(NSString* string) { return (__bridge CFStringRef)string; }

AXAttributeValue attributeValue(CFTypeRef value) {
    const CFTypeID type = CFGetTypeID(value);
    if (type == AXValueGetTypeID()) {
        auto ax = static_cast<AXValueRef>(value);
        CGPoint point;
        if (AXValueGetType(ax) == kAXValueTypeCGPoint && AXValueGetValue(ax, kAXValueTypeCGPoint, &point))
            return AXAttributeValue::point({point.x, point.y});
        CGSize size;
        if (AXValueGetType(ax) == kAXValueTypeCGSize && AXValueGetValue(ax, kAXValueTypeCGSize, &size))
            return AXAttributeValue::size({size.width, size.height});
        return AXAttributeValue::other();
    }
    if (type == CFArrayGetTypeID()) {
        auto array = static_cast<CFArrayRef>(value);
        std::vector<AXElementRef> elements;
        for (CFIndex i = 0, count = CFArrayGetCount(array); i < count; ++i) {
            CFTypeRef item = CFArrayGetValueAtIndex(array, i);
            if (CFGetTypeID(item) != AXUIElementGetTypeID()) return AXAttributeValue::other();
            elements.push_back(retain(static_cast<AXUIElementRef>(item)));
        }
        return AXAttributeValue::elements(std::move(elements));
    }
    return AXAttributeValue::other();
}

// The AXValue of a point or size, for the caller to release; null for any
// other value, or when it cannot be made.
AXValueRef axValue(const AXAttributeValue& value) {
    if (const auto p = value.pointValue()) {
        const CGPoint point = CGPointMake(p->x, p->y);
        return AXValueCreate(kAXValueTypeCGPoint, &point);
    }
    if (const auto s = value.sizeValue()) {
        const CGSize size = CGSizeMake(s->width, s->height);
        return AXValueCreate(kAXValueTypeCGSize, &size);
    }
    return nullptr;
}

// The value itself once the system has shown it can make its AXValue.
std::optional<AXAttributeValue> madeAsAXValue(AXAttributeValue value) {
    AXValueRef made = axValue(value);
    if (!made) return std::nullopt;
    CFRelease(made);
    return value;
}

// An AXObserverRef. The observer callback's context is the registration
// record, which names this object and the context the logic gave.
class MacAXObserver final : public AXObserver {
public:
    MacAXObserver(AXObserverRef ref, AXObserverCallback callback) : ref_(ref), callback_(callback) {}
    ~MacAXObserver() override {
        // Nothing may call back into the registrations once they are gone.
        if (scheduled_)
            CFRunLoopRemoveSource(CFRunLoopGetMain(), AXObserverGetRunLoopSource(ref_), kCFRunLoopCommonModes);
        CFRelease(ref_);
    }
    MacAXObserver(const MacAXObserver&) = delete;
    MacAXObserver& operator=(const MacAXObserver&) = delete;

    AXError addNotification(const AXElementRef& element, const std::string& notification, void* context) override {
        AXUIElementRef target = elementRef(element);
        if (!target) return AXError::illegalArgument;
        Registration& registration = registrations_.emplace_back(Registration{this, context});
        const ::AXError result =
            AXObserverAddNotification(ref_, target, cfString(toNSString(notification)), &registration);
        if (result != kAXErrorSuccess) registrations_.pop_back();
        return toStatus(result);
    }

    void addToMainRunLoop() override {
        if (scheduled_) return;
        // In the common modes, as the event tap: notifications of the default
        // mode alone wait while the status menu is open.
        CFRunLoopAddSource(CFRunLoopGetMain(), AXObserverGetRunLoopSource(ref_), kCFRunLoopCommonModes);
        scheduled_ = true;
    }

    static void deliver(AXObserverRef, AXUIElementRef element, CFStringRef notification, void* refcon) {
        auto* registration = static_cast<Registration*>(refcon);
        MacAXObserver& self = *registration->observer;
        self.callback_(self, retain(element), toStdString((__bridge NSString*)notification), registration->context);
    }

private:
    struct Registration {
        MacAXObserver* observer;
        void* context;
    };

    AXObserverRef ref_;
    AXObserverCallback callback_;
    std::list<Registration> registrations_;  // stable addresses
    bool scheduled_ = false;
};

}  // namespace

MacAccessibility::MacAccessibility()
    : writer_(dispatch_queue_create("com.quenwick.Floatmere.accessibility-writer", DISPATCH_QUEUE_SERIAL)) {}

bool MacAccessibility::isProcessTrusted() { return AXIsProcessTrusted(); }

bool MacAccessibility::isProcessTrustedWithPrompt() {
    NSDictionary* options = @{(__bridge NSString*)kAXTrustedCheckOptionPrompt : @YES};
    return AXIsProcessTrustedWithOptions((__bridge CFDictionaryRef)options);
}

AXElementRef MacAccessibility::applicationElement(std::int32_t pid) { return adopt(AXUIElementCreateApplication(pid)); }

AXReadResult MacAccessibility::copyAttributeValue(const AXElementRef& element, const std::string& attribute) {
    AXReadResult result;
    AXUIElementRef target = elementRef(element);
    if (!target) {
        result.status = AXError::illegalArgument;
        return result;
    }
    CFTypeRef value = nullptr;
    result.status = toStatus(AXUIElementCopyAttributeValue(target, cfString(toNSString(attribute)), &value));
    if (value) {
        if (result.status == AXError::success) result.value = attributeValue(value);
        CFRelease(value);
    }
    return result;
}

std::optional<AXAttributeValue> MacAccessibility::createPointValue(Point p) {
    return madeAsAXValue(AXAttributeValue::point(p));
}

std::optional<AXAttributeValue> MacAccessibility::createSizeValue(Size s) {
    return madeAsAXValue(AXAttributeValue::size(s));
}

AXError MacAccessibility::isAttributeSettable(const AXElementRef& element, const std::string& attribute,
                                              bool& settable) {
    AXUIElementRef target = elementRef(element);
    if (!target) return AXError::illegalArgument;
    Boolean answer = false;
    const ::AXError result = AXUIElementIsAttributeSettable(target, cfString(toNSString(attribute)), &answer);
    settable = answer;
    return toStatus(result);
}

AXError MacAccessibility::setAttributeValue(const AXElementRef& element, const std::string& attribute,
                                            const AXAttributeValue& value) {
    AXUIElementRef target = elementRef(element);
    if (!target) return AXError::illegalArgument;
    AXValueRef platformValue = axValue(value);
    if (!platformValue) return AXError::illegalArgument;
    const ::AXError result = AXUIElementSetAttributeValue(target, cfString(toNSString(attribute)), platformValue);
    CFRelease(platformValue);
    return toStatus(result);
}

void MacAccessibility::setAttributeValueInBackground(const AXElementRef& element, const std::string& attribute,
                                                     const AXAttributeValue& value) {
    {
        const std::lock_guard lock(mutex_);
        waiting_.put(element, attribute, value);
        if (draining_) return;
        draining_ = true;
    }
    dispatch_async(writer_, ^{
      drainWrites();
    });
}

void MacAccessibility::drainWrites() {
    for (;;) {
        std::optional<AttributeWrites::Write> next;
        {
            const std::lock_guard lock(mutex_);
            next = waiting_.take();
            if (!next) {
                draining_ = false;
                return;
            }
        }
        // AXUIElement calls may come from any thread; this one waits for the
        // agent instead of the main thread.
        setAttributeValue(next->element, next->attribute, next->value);
    }
}

void MacAccessibility::finishBackgroundWrites() {
    {
        const std::lock_guard lock(mutex_);
        waiting_.clear();
    }
    // Nothing to run: the queue reaches it once the write under way, if any, is made.
    dispatch_sync_f(writer_, nullptr, [](void*) {});
}

std::unique_ptr<AXObserver> MacAccessibility::createObserver(std::int32_t pid, AXObserverCallback callback,
                                                             AXError& status) {
    AXObserverRef observer = nullptr;
    const ::AXError result = AXObserverCreate(pid, &MacAXObserver::deliver, &observer);
    if (result != kAXErrorSuccess || !observer) {
        if (observer) CFRelease(observer);
        status = result != kAXErrorSuccess ? toStatus(result) : AXError::failure;
        return nullptr;
    }
    status = AXError::success;
    return std::make_unique<MacAXObserver>(observer, callback);
}

}  // namespace floatmere::macos
