#pragma once
// The Accessibility interface over the simulated agent: application and
// window elements, attribute reads, position and size writes, and observers that
// deliver the agent's window notifications through the main run loop. A call
// that reaches the agent takes the agent's latency: on the main thread the
// clock moves on meanwhile and nothing else runs; a background write keeps
// its own queue busy instead, and lands when the call returns.
#include <cstdint>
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

    // The window element of a window number, as the agent hands it out.
    AXElementRef windowElement(int number);
    // The window number behind an element; 0 for an application element.
    static int windowNumber(const AXElement& element);

    bool trusted = false;
    int prompts = 0;               // permission prompts shown
    bool pointValuesFail = false;  // AXValueCreate fails
    bool sizeValuesFail = false;
    bool observerCreationFails = false;
    int positionWrites = 0;  // successful "AXPosition" writes
    int sizeWrites = 0;      // successful "AXSize" writes
    int reads = 0;           // attribute reads of any kind, and questions whether one is settable
    int writes = 0;          // attribute writes of any kind
    int registrations = 0;   // notifications added to observers

    class SimObserver;

private:
    void deliver(const SimWindow& window, const std::string& name);
    // Whether a call about this element reaches the running agent (and so
    // takes its latency).
    bool reachesAgent(const AXElementRef& element) const;
    // The write itself, once the call has been made.
    AXError write(const AXElementRef& element, const std::string& attribute, const AXAttributeValue& value);
    // The background queue takes its next write, if it is free.
    void beginBackgroundWrite();
    void endBackgroundWrite();

    SimClock& clock_;
    SimAgent& agent_;
    std::vector<SimObserver*> observers_;
    std::map<int, AXElementRef> windowElements_;
    AttributeWrites waiting_;
    std::optional<AttributeWrites::Write> underWay_;
    double underWayEnds_ = 0;
    std::uint64_t underWayNumber_ = 0;  // tells a write's scheduled end from a later one's
    bool wakeUpPosted_ = false;
};

}  // namespace floatmere::sim
