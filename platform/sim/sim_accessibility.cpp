#include "platform/sim/sim_accessibility.hpp"

#include <algorithm>

#include "platform/sim/sim_clock.hpp"

namespace floatmere::sim {

namespace {

class SimElement final : public AXElement {
public:
    SimElement(std::int32_t pid, int window) : pid(pid), window(window) {}
    bool isSameElement(const AXElement& other) const override {
        const auto* e = dynamic_cast<const SimElement*>(&other);
        return e && e->pid == pid && e->window == window;
    }
    std::int32_t pid;
    int window;  // 0: the application element
};

const SimElement* simElement(const AXElementRef& element) { return dynamic_cast<const SimElement*>(element.get()); }

}  // namespace

class SimAccessibility::SimObserver final : public AXObserver {
public:
    SimObserver(SimAccessibility& owner, std::int32_t pid, AXObserverCallback callback)
        : owner(&owner), pid(pid), callback(callback) {
        owner.observers_.push_back(this);
    }
    ~SimObserver() override {
        if (owner) std::erase(owner->observers_, this);
    }

    AXError addNotification(const AXElementRef& element, const std::string& notification, void* context) override {
        if (!owner) return AXError::invalidUIElement;
        ++owner->registrations;
        if (!owner->trusted) return AXError::apiDisabled;
        const auto* e = simElement(element);
        if (!e || e->pid != pid) return AXError::illegalArgument;
        if (owner->reachesAgent(element)) owner->clock_.busy(owner->agent_.latency);
        registrations.emplace_back(notification, context);
        return AXError::success;
    }
    void addToMainRunLoop() override { scheduled = true; }

    SimAccessibility* owner;
    std::int32_t pid;
    AXObserverCallback callback;
    std::vector<std::pair<std::string, void*>> registrations;
    bool scheduled = false;
};

SimAccessibility::SimAccessibility(SimClock& clock, SimAgent& agent) : clock_(clock), agent_(agent) {
    agent_.setNotify([this](const SimWindow& w, const std::string& name) { deliver(w, name); });
}

SimAccessibility::~SimAccessibility() {
    agent_.setNotify(nullptr);
    for (auto* o : observers_) o->owner = nullptr;
}

bool SimAccessibility::isProcessTrustedWithPrompt() {
    if (!trusted) ++prompts;
    return trusted;
}

AXElementRef SimAccessibility::applicationElement(std::int32_t pid) { return std::make_shared<SimElement>(pid, 0); }

AXElementRef SimAccessibility::windowElement(int number) {
    auto& ref = windowElements_[number];
    if (!ref) {
        const auto* w = agent_.window(number);
        ref = std::make_shared<SimElement>(w ? w->pid : 0, number);
    }
    return ref;
}

int SimAccessibility::windowNumber(const AXElement& element) {
    const auto* e = dynamic_cast<const SimElement*>(&element);
    return e ? e->window : 0;
}

bool SimAccessibility::reachesAgent(const AXElementRef& element) const {
    const auto* e = simElement(element);
    return trusted && e && agent_.running() && agent_.pid() == e->pid;
}

AXReadResult SimAccessibility::copyAttributeValue(const AXElementRef& element, const std::string& attribute) {
    ++reads;
    if (!trusted) return {AXError::apiDisabled, std::nullopt};
    const auto* e = simElement(element);
    if (!e) return {AXError::illegalArgument, std::nullopt};
    if (!agent_.running() || agent_.pid() != e->pid) return {AXError::cannotComplete, std::nullopt};
    clock_.busy(agent_.latency);

    if (e->window == 0) {
        if (attribute != "AXWindows") return {AXError::attributeUnsupported, std::nullopt};
        if (agent_.windowsUnreadable) return {AXError::cannotComplete, std::nullopt};
        std::vector<AXElementRef> list;
        for (const auto* w : agent_.openWindowsFrontToBack()) list.push_back(windowElement(w->number));
        return {AXError::success, AXAttributeValue::elements(std::move(list))};
    }

    const auto* w = agent_.window(e->window);
    if (!w || !w->open) return {AXError::invalidUIElement, std::nullopt};
    auto faulty = [](AttributeFault fault, AXAttributeValue good) -> AXReadResult {
        switch (fault) {
            case AttributeFault::fails: return {AXError::noValue, std::nullopt};
            case AttributeFault::wrongType: return {AXError::success, AXAttributeValue::other()};
            case AttributeFault::none: break;
        }
        return {AXError::success, good};
    };
    if (attribute == "AXPosition") return faulty(w->positionFault, AXAttributeValue::point(w->frame.origin));
    if (attribute == "AXSize") return faulty(w->sizeFault, AXAttributeValue::size(w->frame.size));
    return {AXError::attributeUnsupported, std::nullopt};
}

std::optional<AXAttributeValue> SimAccessibility::createPointValue(Point p) {
    if (pointValuesFail) return std::nullopt;
    return AXAttributeValue::point(p);
}

std::optional<AXAttributeValue> SimAccessibility::createSizeValue(Size s) {
    if (sizeValuesFail) return std::nullopt;
    return AXAttributeValue::size(s);
}

AXError SimAccessibility::isAttributeSettable(const AXElementRef& element, const std::string& attribute,
                                              bool& settable) {
    ++reads;
    if (!trusted) return AXError::apiDisabled;
    const auto* e = simElement(element);
    if (!e) return AXError::illegalArgument;
    if (!agent_.running() || agent_.pid() != e->pid) return AXError::cannotComplete;
    clock_.busy(agent_.latency);
    if (e->window == 0) {
        if (attribute != "AXWindows") return AXError::attributeUnsupported;
        settable = false;
        return AXError::success;
    }
    const auto* w = agent_.window(e->window);
    if (!w || !w->open) return AXError::invalidUIElement;
    if (attribute == "AXPosition") {
        settable = true;
    } else if (attribute == "AXSize") {
        settable = agent_.sizes != SimAgent::Sizes::declaredFixed;
    } else {
        return AXError::attributeUnsupported;
    }
    return AXError::success;
}

AXError SimAccessibility::setAttributeValue(const AXElementRef& element, const std::string& attribute,
                                            const AXAttributeValue& value) {
    ++writes;
    if (reachesAgent(element)) clock_.busy(agent_.latency);
    return write(element, attribute, value);
}

void SimAccessibility::setAttributeValueInBackground(const AXElementRef& element, const std::string& attribute,
                                                     const AXAttributeValue& value) {
    waiting_.put(element, attribute, value);
    // The queue's thread takes it up once the caller has gone on.
    if (underWay_ || wakeUpPosted_) return;
    wakeUpPosted_ = true;
    clock_.post([this] {
        wakeUpPosted_ = false;
        beginBackgroundWrite();
    });
}

void SimAccessibility::beginBackgroundWrite() {
    if (underWay_ || waiting_.empty()) return;
    underWay_ = waiting_.take();
    ++writes;
    const double takes = reachesAgent(underWay_->element) ? agent_.latency : 0;
    underWayEnds_ = clock_.now() + takes;
    const std::uint64_t number = ++underWayNumber_;
    // The queue's own thread: the main thread goes on meanwhile.
    clock_.after(takes, [this, number] {
        if (underWay_ && number == underWayNumber_) endBackgroundWrite();
    });
}

void SimAccessibility::endBackgroundWrite() {
    const AttributeWrites::Write done = std::move(*underWay_);
    underWay_.reset();
    write(done.element, done.attribute, done.value);
    beginBackgroundWrite();
}

void SimAccessibility::finishBackgroundWrites() {
    waiting_.clear();
    if (!underWay_) return;
    // The main thread waits for the call under way to return.
    if (underWayEnds_ > clock_.now()) clock_.busy(underWayEnds_ - clock_.now());
    ++underWayNumber_;
    endBackgroundWrite();
}

AXError SimAccessibility::write(const AXElementRef& element, const std::string& attribute,
                                const AXAttributeValue& value) {
    if (!trusted) return AXError::apiDisabled;
    const auto* e = simElement(element);
    if (!e || e->window == 0 || (attribute != "AXPosition" && attribute != "AXSize"))
        return AXError::attributeUnsupported;
    const auto* w = agent_.window(e->window);
    if (!agent_.running() || !w || !w->open) return AXError::invalidUIElement;
    if (attribute == "AXSize") {
        const auto size = value.sizeValue();
        if (!size || !(size->width > 0) || !(size->height > 0)) return AXError::illegalArgument;
        if (agent_.sizes != SimAgent::Sizes::free) return AXError::cannotComplete;
        ++sizeWrites;
        agent_.resize(e->window, *size);  // top-left corner kept; notifies like any other resize
        return AXError::success;
    }
    const auto point = value.pointValue();
    if (!point) return AXError::illegalArgument;
    ++positionWrites;
    agent_.move(e->window, *point);  // notifies like any other move
    return AXError::success;
}

std::unique_ptr<AXObserver> SimAccessibility::createObserver(std::int32_t pid, AXObserverCallback callback,
                                                             AXError& status) {
    if (!trusted) {
        status = AXError::apiDisabled;
        return nullptr;
    }
    if (observerCreationFails || !agent_.running() || agent_.pid() != pid) {
        status = AXError::cannotComplete;
        return nullptr;
    }
    status = AXError::success;
    return std::make_unique<SimObserver>(*this, pid, callback);
}

void SimAccessibility::deliver(const SimWindow& window, const std::string& name) {
    const std::int32_t pid = window.pid;
    const int number = window.number;
    // Notifications arrive through the observers' run-loop sources, after the
    // work that caused them.
    clock_.post([this, pid, number, name] {
        const auto element = windowElement(number);
        auto observers = observers_;
        for (auto* o : observers) {
            if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) continue;
            if (!o->scheduled || o->pid != pid) continue;
            for (auto [registered, context] : o->registrations)
                if (registered == name) o->callback(*o, element, name, context);
        }
    });
}

}  // namespace floatmere::sim
