#pragma once
// The Accessibility interface (ApplicationServices): permission queries,
// application and window elements, attribute reads and writes, observers.
#include <mutex>
#include <string>

#import <dispatch/dispatch.h>

#include "app/core/platform.hpp"
#include "platform/shared/attribute_writes.hpp"

namespace floatmere::macos {

class MacAccessibility final : public Accessibility {
public:
    // How long one request to another process may take before it fails with
    // "cannot complete". The default is several seconds; the requests run on
    // the main thread, inside the event tap's callback among others, so an
    // agent that hangs must not stall the pointer for that long.
    static constexpr float kMessagingTimeout = 0.25f;

    MacAccessibility();

    bool isProcessTrusted() override;
    bool isProcessTrustedWithPrompt() override;
    AXElementRef applicationElement(std::int32_t pid) override;
    AXReadResult copyAttributeValue(const AXElementRef& element, const std::string& attribute) override;
    std::optional<AXAttributeValue> createPointValue(Point p) override;
    std::optional<AXAttributeValue> createSizeValue(Size s) override;
    AXError isAttributeSettable(const AXElementRef& element, const std::string& attribute, bool& settable) override;
    AXError setAttributeValue(const AXElementRef& element, const std::string& attribute,
                              const AXAttributeValue& value) override;
    void setAttributeValueInBackground(const AXElementRef& element, const std::string& attribute,
                                       const AXAttributeValue& value) override;
    void finishBackgroundWrites() override;
    std::unique_ptr<AXObserver> createObserver(std::int32_t pid, AXObserverCallback callback, AXError& status) override;

private:
    // Makes the waiting writes one by one, on the writer queue.
    void drainWrites();

    // The writer: a serial queue of its own. The main thread hands writes
    // over under the lock; the queue takes them in order.
    dispatch_queue_t writer_;
    std::mutex mutex_;
    AttributeWrites waiting_;  // under mutex_
    bool draining_ = false;    // under mutex_: a drain is queued or running
};

}  // namespace floatmere::macos
