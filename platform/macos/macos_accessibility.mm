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

// The attributes and notifications behind the seam's verbs.
NSString* const kPosition = @"AXPosition";
NSString* const kSize = @"AXSize";
NSString* const kWindows = @"AXWindows";

CFStringRef cfString(NSString* string) { return (__bridge CFStringRef)string; }

NSString* notificationName(WindowNotification notification) {
    switch (notification) {
        case WindowNotification::created: return @"AXWindowCreated";
        case WindowNotification::moved: return @"AXWindowMoved";
        case WindowNotification::resized: return @"AXWindowResized";
    }
    return @"";
}

std::optional<WindowNotification> notificationNamed(NSString* name) {
    for (const auto n : {WindowNotification::created, WindowNotification::moved, WindowNotification::resized})
        if (CFEqual(cfString(name), cfString(notificationName(n)))) return n;
    return std::nullopt;
}

// One attribute of the element, for the caller to release; the status of the read.
AXError copyAttribute(const AXElementRef& element, NSString* attribute, CFTypeRef& value) {
    value = nullptr;
    AXUIElementRef target = elementRef(element);
    if (!target) return AXError::illegalArgument;
    const AXError status = toStatus(AXUIElementCopyAttributeValue(target, cfString(attribute), &value));
    if (status != AXError::success && value) {
        CFRelease(value);
        value = nullptr;
    }
    return status;
}

// An attribute holding an AXValue of one type: the status of the read, and
// the value when it holds that type.
template <typename T>
AXAnswer<T> readAXValue(const AXElementRef& element, NSString* attribute, AXValueType type) {
    CFTypeRef value = nullptr;
    AXAnswer<T> answer{copyAttribute(element, attribute, value), std::nullopt};
    if (!value) return answer;
    T extracted;
    if (CFGetTypeID(value) == AXValueGetTypeID() && AXValueGetType(static_cast<AXValueRef>(value)) == type &&
        AXValueGetValue(static_cast<AXValueRef>(value), type, &extracted))
        answer.value = extracted;
    CFRelease(value);
    return answer;
}

// Sets an attribute to a value made here; `illegalArgument` when it cannot be made.
AXError setAttribute(const AXElementRef& element, NSString* attribute, AXValueRef value) {
    AXUIElementRef target = elementRef(element);
    if (!value) return AXError::illegalArgument;
    AXError status = AXError::illegalArgument;
    if (target) status = toStatus(AXUIElementSetAttributeValue(target, cfString(attribute), value));
    CFRelease(value);
    return status;
}

AXValueRef pointValue(Point p) {
    const CGPoint point = CGPointMake(p.x, p.y);
    return AXValueCreate(kAXValueTypeCGPoint, &point);
}

AXValueRef sizeValue(Size s) {
    const CGSize size = CGSizeMake(s.width, s.height);
    return AXValueCreate(kAXValueTypeCGSize, &size);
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

    AXError observe(const AXElementRef& element, WindowNotification notification, void* context) override {
        AXUIElementRef target = elementRef(element);
        if (!target) return AXError::illegalArgument;
        Registration& registration = registrations_.emplace_back(Registration{this, context});
        const ::AXError result =
            AXObserverAddNotification(ref_, target, cfString(notificationName(notification)), &registration);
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
        const auto known = notificationNamed((__bridge NSString*)notification);
        if (known) self.callback_(self, retain(element), *known, registration->context);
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

AXAnswer<std::vector<AXElementRef>> MacAccessibility::windows(const AXElementRef& application) {
    CFTypeRef value = nullptr;
    AXAnswer<std::vector<AXElementRef>> answer{copyAttribute(application, kWindows, value), std::nullopt};
    if (!value) return answer;
    if (CFGetTypeID(value) == CFArrayGetTypeID()) {
        auto array = static_cast<CFArrayRef>(value);
        std::vector<AXElementRef> elements;
        bool allElements = true;
        for (CFIndex i = 0, count = CFArrayGetCount(array); i < count && allElements; ++i) {
            CFTypeRef item = CFArrayGetValueAtIndex(array, i);
            allElements = CFGetTypeID(item) == AXUIElementGetTypeID();
            if (allElements) elements.push_back(retain(static_cast<AXUIElementRef>(item)));
        }
        if (allElements) answer.value = std::move(elements);
    }
    CFRelease(value);
    return answer;
}

AXAnswer<WindowValue> MacAccessibility::read(const AXElementRef& window, WindowAttribute attribute) {
    switch (attribute) {
        case WindowAttribute::position: {
            const auto read = readAXValue<CGPoint>(window, kPosition, kAXValueTypeCGPoint);
            if (!read.value) return {read.status, std::nullopt};
            return {read.status, Point{read.value->x, read.value->y}};
        }
        case WindowAttribute::size: {
            const auto read = readAXValue<CGSize>(window, kSize, kAXValueTypeCGSize);
            if (!read.value) return {read.status, std::nullopt};
            return {read.status, Size{read.value->width, read.value->height}};
        }
    }
    return {AXError::illegalArgument, std::nullopt};
}

AXAnswer<bool> MacAccessibility::isSizeSettable(const AXElementRef& window) {
    AXUIElementRef target = elementRef(window);
    if (!target) return {AXError::illegalArgument, std::nullopt};
    Boolean answer = false;
    const AXError status = toStatus(AXUIElementIsAttributeSettable(target, cfString(kSize), &answer));
    if (status != AXError::success) return {status, std::nullopt};
    return {status, static_cast<bool>(answer)};
}

AXError MacAccessibility::setPosition(const AXElementRef& window, Point origin) {
    return setAttribute(window, kPosition, pointValue(origin));
}

AXError MacAccessibility::setSize(const AXElementRef& window, Size size) {
    return setAttribute(window, kSize, sizeValue(size));
}

bool MacAccessibility::writeInBackground(const AXElementRef& window, const BackgroundWrite& write,
                                         std::function<void(BackgroundWriteResult)> done) {
    // Only a place whose value can be made is handed over.
    AXValueRef made = pointValue(write.origin);
    if (!made) return false;
    CFRelease(made);
    {
        const std::lock_guard lock(mutex_);
        waiting_.put(window, write, std::move(done));
        if (draining_) return true;
        draining_ = true;
    }
    dispatch_async(writer_, ^{
      drainWrites();
    });
    return true;
}

void MacAccessibility::drainWrites() {
    for (;;) {
        std::optional<AttributeWrites::Write> next;
        {
            const std::lock_guard lock(mutex_);
            next = waiting_.take();
            if (!next) {
                draining_ = false;
                underWay_ = nullptr;
                return;
            }
            underWay_ = next->element;
            withdrawn_ = false;
        }
        // AXUIElement calls may come from any thread; these wait for the
        // agent instead of the main thread. The two of a frame go back to
        // back, so that the agent shows the frame between them as briefly
        // as it can.
        const BackgroundWrite& write = next->write;
        BackgroundWriteResult result;
        // A press in between withdraws the second.
        const auto withdrawn = [this] {
            const std::lock_guard lock(mutex_);
            return withdrawn_;
        };
        if (write.size && write.sizeFirst) {
            result.size = setSize(next->element, *write.size);
            if (!withdrawn()) result.position = setPosition(next->element, write.origin);
        } else {
            result.position = setPosition(next->element, write.origin);
            if (write.size && !withdrawn()) result.size = setSize(next->element, *write.size);
        }
        if (!next->done || withdrawn()) continue;
        const auto tell = std::make_shared<std::function<void(BackgroundWriteResult)>>(std::move(next->done));
        dispatch_async(dispatch_get_main_queue(), ^{
          (*tell)(result);
        });
    }
}

void MacAccessibility::withdrawInBackground(const AXElementRef& window) {
    const std::lock_guard lock(mutex_);
    waiting_.remove(window);
    if (underWay_ && underWay_->isSameElement(*window)) withdrawn_ = true;
}

void MacAccessibility::readFrameInBackground(const AXElementRef& window,
                                             std::function<void(AXAnswer<Point>, AXAnswer<Size>)> done) {
    // The queue is serial: a drain for the moves asked for before is queued
    // or running already, and takes them all before this block runs.
    const auto answer = std::make_shared<std::function<void(AXAnswer<Point>, AXAnswer<Size>)>>(std::move(done));
    const AXElementRef element = window;
    dispatch_async(writer_, ^{
      const AXAnswer<Point> position = this->position(element);
      const AXAnswer<Size> size = this->size(element);
      dispatch_async(dispatch_get_main_queue(), ^{
        (*answer)(position, size);
      });
    });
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
