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

// The agent's notification names, as an observer registers them.
std::optional<WindowNotification> notificationNamed(const std::string& name) {
    if (name == "AXWindowCreated") return WindowNotification::created;
    if (name == "AXWindowMoved") return WindowNotification::moved;
    if (name == "AXWindowResized") return WindowNotification::resized;
    return std::nullopt;
}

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

    AXError observe(const AXElementRef& element, WindowNotification notification, void* context) override {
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
    std::vector<std::pair<WindowNotification, void*>> registrations;
    bool scheduled = false;
};

SimAccessibility::SimAccessibility(SimClock& clock, SimAgent& agent) : clock_(clock), agent_(agent) {
    agent_.setNotify([this](const SimWindow& w, const std::string& name) {
        if (const auto notification = notificationNamed(name)) deliver(w, *notification);
    });
}

SimAccessibility::~SimAccessibility() {
    agent_.setNotify(nullptr);
    for (auto* o : observers_) o->owner = nullptr;
}

bool SimAccessibility::isProcessTrustedWithPrompt() {
    if (!trusted && !staleEntry) ++prompts;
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

AXAnswer<std::vector<AXElementRef>> SimAccessibility::windows(const AXElementRef& application) {
    ++reads;
    if (!trusted) return {AXError::apiDisabled, std::nullopt};
    const auto* e = simElement(application);
    if (!e) return {AXError::illegalArgument, std::nullopt};
    if (!agent_.running() || agent_.pid() != e->pid) return {AXError::cannotComplete, std::nullopt};
    waitForBackgroundCall(application);
    clock_.busy(agent_.latency);
    if (e->window != 0) return {AXError::attributeUnsupported, std::nullopt};
    if (agent_.windowsUnreadable) return {AXError::cannotComplete, std::nullopt};
    std::vector<AXElementRef> list;
    for (const auto* w : agent_.openWindowsFrontToBack()) list.push_back(windowElement(w->number));
    return {AXError::success, std::move(list)};
}

const SimWindow* SimAccessibility::readWindow(const AXElementRef& element, AXError& status) {
    ++reads;
    waitForBackgroundCall(element);
    const auto* w = frameOf(element, status);
    if (status != AXError::apiDisabled && status != AXError::illegalArgument && status != AXError::cannotComplete)
        clock_.busy(agent_.latency);
    return w;
}

const SimWindow* SimAccessibility::frameOf(const AXElementRef& element, AXError& status) const {
    status = AXError::apiDisabled;
    if (!trusted) return nullptr;
    const auto* e = simElement(element);
    status = AXError::illegalArgument;
    if (!e) return nullptr;
    status = AXError::cannotComplete;
    if (!agent_.running() || agent_.pid() != e->pid) return nullptr;
    status = AXError::attributeUnsupported;
    if (e->window == 0) return nullptr;
    const auto* w = agent_.window(e->window);
    status = AXError::invalidUIElement;
    if (!w || !w->open) return nullptr;
    status = AXError::success;
    return w;
}

namespace {

// A read as the fault asks: failed, or holding a value of another kind.
template <typename T>
AXAnswer<T> faulty(AttributeFault fault, T good) {
    switch (fault) {
        case AttributeFault::fails: return {AXError::noValue, std::nullopt};
        case AttributeFault::wrongType: return {AXError::success, std::nullopt};
        case AttributeFault::none: break;
    }
    return {AXError::success, good};
}

}  // namespace

AXAnswer<WindowValue> SimAccessibility::read(const AXElementRef& window, WindowAttribute attribute) {
    AXError status;
    const auto* w = readWindow(window, status);
    if (!w) return {status, std::nullopt};
    if (attribute == WindowAttribute::position) return faulty(w->positionFault, WindowValue(w->frame.origin));
    if (attribute == WindowAttribute::size) return faulty(w->sizeFault, WindowValue(w->frame.size));
    const auto told = w->attributes.find(attribute);
    if (told == w->attributes.end()) return {AXError::attributeUnsupported, std::nullopt};
    return {AXError::success, told->second};
}

AXAnswer<bool> SimAccessibility::isSizeSettable(const AXElementRef& window) {
    AXError status;
    if (!readWindow(window, status)) return {status, std::nullopt};
    return {AXError::success, agent_.sizes != SimAgent::Sizes::declaredFixed};
}

AXError SimAccessibility::setPosition(const AXElementRef& window, Point origin) {
    if (pointValuesFail) return AXError::illegalArgument;
    ++writes;
    waitForBackgroundCall(window);
    if (reachesAgent(window)) clock_.busy(agent_.latency);
    return move(window, origin);
}

AXError SimAccessibility::setSize(const AXElementRef& window, Size size) {
    if (sizeValuesFail) return AXError::illegalArgument;
    ++writes;
    waitForBackgroundCall(window);
    if (reachesAgent(window)) clock_.busy(agent_.latency);
    return resize(window, size);
}

bool SimAccessibility::writeInBackground(const AXElementRef& window, const BackgroundWrite& write,
                                         std::function<void(BackgroundWriteResult)> done) {
    if (pointValuesFail) return false;
    waiting_.put(window, write, std::move(done));
    wakeUpBackgroundQueue();
    return true;
}

void SimAccessibility::withdrawInBackground(const AXElementRef& window) {
    waiting_.remove(window);
    if (underWay_ && underWay_->element->isSameElement(*window)) withdrawn_ = true;
}

void SimAccessibility::readFrameInBackground(const AXElementRef& window,
                                             std::function<void(AXAnswer<Point>, AXAnswer<Size>)> done) {
    reads_.push_back(FrameRead{window, std::move(done)});
    wakeUpBackgroundQueue();
}

void SimAccessibility::wakeUpBackgroundQueue() {
    // The queue's thread takes it up once the caller has gone on.
    if (underWay_ || readUnderWay_ || wakeUpPosted_) return;
    wakeUpPosted_ = true;
    clock_.post([this] {
        wakeUpPosted_ = false;
        beginBackgroundWrite();
    });
}

void SimAccessibility::beginBackgroundWrite() {
    if (underWay_ || readUnderWay_) return;
    if (waiting_.empty()) {
        if (reads_.empty()) return;
        // Both reads are made on the queue's thread, one after the other;
        // the answers reach the main queue when the second returns.
        FrameRead read = std::move(reads_.front());
        reads_.pop_front();
        readUnderWay_ = true;
        ++reads;
        ++reads;
        const double takes = reachesAgent(read.element) ? 2 * agent_.latency : 0;
        clock_.after(takes, [this, read = std::move(read)] {
            readUnderWay_ = false;
            AXError positionStatus;
            const auto* w = frameOf(read.element, positionStatus);
            const auto position =
                w ? faulty(w->positionFault, w->frame.origin) : AXAnswer<Point>{positionStatus, std::nullopt};
            const auto size = w ? faulty(w->sizeFault, w->frame.size) : AXAnswer<Size>{positionStatus, std::nullopt};
            clock_.post([done = read.done, position, size] { done(position, size); });
            beginBackgroundWrite();
        });
        return;
    }
    underWay_ = waiting_.take();
    underWayResult_ = {};
    withdrawn_ = false;
    const bool both = underWay_->write.size.has_value();
    // With a size, the two writes are two calls, one after the other.
    makeBackgroundWrite(both && underWay_->write.sizeFirst, both);
}

void SimAccessibility::makeBackgroundWrite(bool size, bool another) {
    if (size && sizeValuesFail) {
        // No value, no call: the move goes ahead alone.
        underWayResult_.size = AXError::illegalArgument;
        if (another) return makeBackgroundWrite(false, false);
        return endBackgroundWrite();
    }
    ++writes;
    const double takes = reachesAgent(underWay_->element) ? agent_.latency : 0;
    // The queue's own thread: the main thread goes on meanwhile.
    landing_ = [this, size, another] {
        const AttributeWrites::Write& w = *underWay_;
        if (size)
            underWayResult_.size = resize(w.element, *w.write.size);
        else
            underWayResult_.position = move(w.element, w.write.origin);
        if (another && !withdrawn_) return makeBackgroundWrite(!size, false);
        endBackgroundWrite();
    };
    landsAt_ = clock_.now() + takes;
    clock_.after(takes, [this, call = ++backgroundCalls_] {
        if (call == backgroundCalls_) land();
    });
}

void SimAccessibility::land() {
    if (!landing_) return;
    const auto landing = std::move(landing_);
    landing_ = nullptr;
    landing();
}

void SimAccessibility::waitForBackgroundCall(const AXElementRef& element) {
    // The agent answers its calls in the order they came: one the queue made
    // before this one is answered first, however long the main thread waits.
    if (!landing_ || !reachesAgent(element) || !reachesAgent(underWay_->element)) return;
    clock_.busy(std::max(0.0, landsAt_ - clock_.now()));
    ++backgroundCalls_;
    land();
}

void SimAccessibility::endBackgroundWrite() {
    const AttributeWrites::Write done = std::move(*underWay_);
    underWay_.reset();
    if (done.done && !withdrawn_) clock_.post([tell = done.done, result = underWayResult_] { tell(result); });
    beginBackgroundWrite();
}

AXError SimAccessibility::move(const AXElementRef& element, Point origin) {
    if (!trusted) return AXError::apiDisabled;
    const auto* e = simElement(element);
    if (!e || e->window == 0) return AXError::attributeUnsupported;
    const auto* w = agent_.window(e->window);
    if (!agent_.running() || !w || !w->open) return AXError::invalidUIElement;
    ++positionWrites;
    agent_.move(e->window, origin);  // notifies like any other move
    return AXError::success;
}

AXError SimAccessibility::resize(const AXElementRef& element, Size size) {
    if (!trusted) return AXError::apiDisabled;
    const auto* e = simElement(element);
    if (!e || e->window == 0) return AXError::attributeUnsupported;
    const auto* w = agent_.window(e->window);
    if (!agent_.running() || !w || !w->open) return AXError::invalidUIElement;
    if (!(size.width > 0) || !(size.height > 0)) return AXError::illegalArgument;
    if (sizeWritesBusy > 0) {
        --sizeWritesBusy;
        return AXError::cannotComplete;
    }
    if (agent_.sizes != SimAgent::Sizes::free) return AXError::attributeUnsupported;
    ++sizeWrites;
    agent_.resize(e->window, size);  // top-left corner kept; notifies like any other resize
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

void SimAccessibility::deliver(const SimWindow& window, WindowNotification name) {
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
