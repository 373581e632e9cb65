#pragma once
// The Accessibility interface (ApplicationServices): permission queries,
// application and window elements, the attribute reads and writes behind
// each verb of the seam, observers.
#include <mutex>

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
    AXAnswer<std::vector<AXElementRef>> windows(const AXElementRef& application) override;
    AXAnswer<WindowValue> read(const AXElementRef& window, WindowAttribute attribute) override;
    AXAnswer<bool> isSizeSettable(const AXElementRef& window) override;
    AXError setPosition(const AXElementRef& window, Point origin) override;
    AXError setSize(const AXElementRef& window, Size size) override;
    bool writeInBackground(const AXElementRef& window, const BackgroundWrite& write,
                           std::function<void(BackgroundWriteResult)> done) override;
    void withdrawInBackground(const AXElementRef& window) override;
    void readFrameInBackground(const AXElementRef& window,
                               std::function<void(AXAnswer<Point>, AXAnswer<Size>)> done) override;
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
    AXElementRef underWay_;    // under mutex_: the window of the write being made
    bool withdrawn_ = false;   // under mutex_: its second call is not to be made
};

}  // namespace floatmere::macos
