#pragma once
// The Accessibility interface over the simulated agent: application and
// window elements, attribute reads, position and size writes, and observers that
// deliver the agent's window notifications through the main run loop. A call
// that reaches the agent takes the agent's latency: on the main thread the
// clock moves on meanwhile and nothing else runs; a background write keeps
// its own queue busy instead, and lands when the call returns. The agent
// answers in order: a main-thread call waits for the queue's call under way.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/platform.hpp"
#include "platform/shared/attribute_writes.hpp"
#include "platform/sim/sim_agent.hpp"

namespace floatmere::sim {

class SimClock;

class SimAccessibility final : public Accessibility {
public:
    SimAccessibility(SimClock& clock, SimAgent& agent);
    ~SimAccessibility() override;

    bool isProcessTrusted() override { return trusted; }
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

    // The window element of a window number, as the agent hands it out.
    AXElementRef windowElement(int number);
    // The window number behind an element; 0 for an application element.
    static int windowNumber(const AXElement& element);

    bool trusted = false;
    // System Settings lists the application switched on, yet the entry is
    // of an earlier copy: the permission is missing, and asking for it shows
    // no prompt, as the system has the application listed already.
    bool staleEntry = false;
    int prompts = 0;               // permission prompts shown
    bool pointValuesFail = false;  // AXValueCreate fails: nothing is written
    bool sizeValuesFail = false;
    int sizeWritesBusy = 0;  // the next size writes the agent is too busy for (cannot complete)
    bool observerCreationFails = false;
    int positionWrites = 0;  // successful position writes
    int sizeWrites = 0;      // successful size writes
    int reads = 0;           // attribute reads of any kind, and questions whether one is settable
    int writes = 0;          // attribute writes of any kind
    int registrations = 0;   // notifications added to observers

    class SimObserver;

private:
    void deliver(const SimWindow& window, WindowNotification notification);
    // Whether a call about this element reaches the running agent (and so
    // takes its latency).
    bool reachesAgent(const AXElementRef& element) const;
    // A read of one of the agent's windows: the window, or why it cannot be read.
    const SimWindow* readWindow(const AXElementRef& element, AXError& status);
    // The same window, or why it cannot be read, asking nothing of the clock.
    const SimWindow* frameOf(const AXElementRef& element, AXError& status) const;
    // The writes themselves, once the call has been made.
    AXError move(const AXElementRef& element, Point origin);
    AXError resize(const AXElementRef& element, Size size);
    // The background queue takes its next write, or once none waits its
    // next read, if it is free.
    void beginBackgroundWrite();
    // One call of the write under way: its size or its position, and
    // whether the other follows.
    void makeBackgroundWrite(bool size, bool another);
    // The background call under way returns: its write is made.
    void land();
    // A call of the main thread to the agent waits for the one the queue
    // made before it to return.
    void waitForBackgroundCall(const AXElementRef& element);
    void endBackgroundWrite();
    void wakeUpBackgroundQueue();
    struct FrameRead {
        AXElementRef element;
        std::function<void(AXAnswer<Point>, AXAnswer<Size>)> done;
    };

    SimClock& clock_;
    SimAgent& agent_;
    std::vector<SimObserver*> observers_;
    std::map<int, AXElementRef> windowElements_;
    AttributeWrites waiting_;
    std::deque<FrameRead> reads_;
    std::optional<AttributeWrites::Write> underWay_;
    BackgroundWriteResult underWayResult_;
    bool withdrawn_ = false;         // the write under way makes no second call
    std::function<void()> landing_;  // what the call under way does once it returns
    double landsAt_ = 0;
    std::uint64_t backgroundCalls_ = 0;  // a call that returned early is not made again
    bool readUnderWay_ = false;
    bool wakeUpPosted_ = false;
};

}  // namespace floatmere::sim
