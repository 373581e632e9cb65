/*
 * Finds the PiP agent's process, reads and moves its windows through Accessibility, and decides
 * which PiP window a press lands on. Reads, writes and notifications feed known_, and a press is
 * answered from there first, confirmed by reading frames afresh; the window server, the registry
 * and the agent's window list are asked where that knowledge falls short. Notifications enter
 * through observerCallback(), update known_ and then reach the subscribers, while one timer reads
 * the frames left unknown once agent and user are quiet. Answers from the background writer come
 * back through callbacks that do nothing once this object is gone.
 */
#include "app/pip/agent_windows.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace floatmere {

namespace {

constexpr WindowNotification kObservedNotifications[] = {WindowNotification::created, WindowNotification::moved,
                                                         WindowNotification::resized};

}  // namespace

// Apart from known_ and its own state, the object holds references: the platform's parts, the
// holder, the permission gate and the log must all outlive it.
AgentWindows::AgentWindows(const Platform& platform, const PiPHolder& holder, const PermissionGate& permission,
                           Log& log)
    : clock_(platform.clock),
      workspace_(platform.workspace),
      accessibility_(platform.accessibility),
      windowServer_(platform.windowServer),
      screens_(platform.screens),
      holder_(holder),
      permission_(permission),
      log_(log) {}

AgentWindows::~AgentWindows() {
    // The timer's callback captures a plain `this` and repeats until invalidated, so it must not
    // outlast the object. check_ is null while no check is waiting.
    if (check_) check_->invalidate();
}

std::optional<Rect> AgentWindows::shownOpening(const AXElementRef& window, const Rect& final,
                                               const std::vector<WindowInfo>& listed, std::int32_t owner) const {
    // The system's animation ends on the window's final frame: of the
    // windows that may be this one (another may still be in its own
    // animation), the nearest to it.
    std::optional<Rect> best;
    double nearest = 0;
    for (const auto& w : listed) {
        // A window exactly kMinimumWidth wide is passed over too.
        if (w.ownerPID != owner || !(w.bounds.width() > PiPWindow::kMinimumWidth) || known_.isAnothers(w, window))
            continue;
        // Distance between centres: with `final` centred on (500, 300), a window centred on (497,
        // 304) is hypot(3, 4) = 5 away and beats one at (500, 310), which is 10 away.
        const double d = std::hypot(w.bounds.midX() - final.midX(), w.bounds.midY() - final.midY());
        // `nearest` means nothing until `best` is set, hence the first test. On a tie the window
        // listed earlier stays.
        if (!best || d < nearest) {
            best = w.bounds;
            nearest = d;
        }
    }
    return best;
}

void AgentWindows::start() {
    // Subscribed before the early returns below, so display changes are followed even when the
    // window list cannot be read now.
    displays_ = screens_.observeChanges([this] { displaysChanged(); });
    const auto listed = windowServer_.onScreenWindows();
    if (!listed) return;
    const auto pid = pipAgentPID();
    known_.agentIs(pid);
    known_.note(*listed, true);
    // A rectangle is added only when there is a pid, so a non-empty shownAtStart_ also guarantees
    // that `*pid` further down has a value.
    for (const auto& w : *listed)
        if (pid && w.ownerPID == *pid) shownAtStart_.push_back(w.bounds);
    // Nothing shown: every window of the agent is known, none.
    if (shownAtStart_.empty()) return known_.noneShown();
    // Its list completes what is known; each frame read is kept.
    if (const auto list = windowList(*pid))
        for (const auto& window : *list) axFrame(window);
}

// ---------------------------------------------------------------------------
// Reads

std::optional<std::int32_t> AgentWindows::pipAgentPID() const {
    // Nothing is cached: each call asks the workspace again, so an agent started anew is found
    // under its new pid. Of several instances the first listed counts.
    const auto apps = workspace_.runningApplications(kPiPAgentBundleIdentifier);
    if (apps.empty()) return std::nullopt;
    return apps.front().processIdentifier;
}

AgentWindows::Read<Rect> AgentWindows::axFrame(const AXElementRef& element) {
    // Position first; when it fails the size is not asked for, and the result carries the status
    // of the half that failed.
    const auto position = half(element, accessibility_.position(element));
    if (!position) return {position.status, std::nullopt};
    const auto size = half(element, accessibility_.size(element));
    if (!size) return {size.status, std::nullopt};
    // Told only once both halves are in, so a frame read here is learned whole. `false` marks it
    // as the agent's answer, not Floatmere's own write.
    learned(element, position.value, size.value, false);
    return {AXError::success, Rect(*position, *size)};
}

AgentWindows::Read<Point> AgentWindows::axPosition(const AXElementRef& element) {
    auto position = half(element, accessibility_.position(element));
    if (position) learned(element, position.value, std::nullopt, false);
    return position;
}

AgentWindows::Read<Size> AgentWindows::axSize(const AXElementRef& element) {
    auto size = half(element, accessibility_.size(element));
    if (size) learned(element, std::nullopt, size.value, false);
    return size;
}

template <typename T>
AgentWindows::Read<T> AgentWindows::half(const AXElementRef& element, AXAnswer<T> answer) {
    // Failures go to known_ from here, so callers need not report them; successes they must pass
    // to learned() themselves.
    if (answer.status != AXError::success) {
        known_.unread(element, answer.status);
        return {answer.status, std::nullopt};
    }
    // A success leaves here with its value filled in, so callers may dereference it after checking
    // the result.
    return {AXError::success, answer.value.value_or(T{})};
}

void AgentWindows::learned(const AXElementRef& window, const std::optional<Point>& origin,
                           const std::optional<Size>& size, bool ownWrite) {
    known_.learned(window, origin, size, ownWrite);
}

std::optional<std::vector<AXElementRef>> AgentWindows::readWindowList(std::int32_t pid) {
    auto list = accessibility_.windows(accessibility_.applicationElement(pid));
    // Tells known_ nothing, unlike windowList(): announcedWindows() needs the bare list because it
    // reports each window through seen().
    if (list.status != AXError::success) return std::nullopt;
    return std::move(list.value);
}

std::optional<std::vector<AXElementRef>> AgentWindows::windowList(std::int32_t pid) {
    auto list = readWindowList(pid);
    // No frame is read here. When known_.listed() answers true, the quiet check is started and
    // reads the unknown frames later.
    if (list && known_.listed(pid, *list)) checkWhenQuiet();
    return list;
}

std::optional<PiPWindow> AgentWindows::pipWindow(Point at) {
    const auto pid = pipAgentPID();
    if (!pid) return std::nullopt;
    return pipWindow(at, *pid);
}

std::optional<PiPWindow> AgentWindows::pipWindow(Point at, std::int32_t pid) {
    const auto list = windowList(pid);
    if (!list) {
        log_.write("PIPAgent pid " + std::to_string(pid) + ": could not read its windows via Accessibility");
        return std::nullopt;
    }
    for (const auto& window : *list) {
        const auto frame = axFrame(window);
        // A failed read or a frame elsewhere drops this window alone; so does a frame that holds
        // the point but is no PiP frame, as another window may lie at the same place.
        if (!frame || !frame->contains(at)) continue;
        if (PiPWindow::isPiPFrame(*frame)) return PiPWindow{window, *frame};
    }
    return std::nullopt;
}

std::vector<PiPWindow> AgentWindows::openPiPWindows() {
    const auto pid = pipAgentPID();
    const auto list = pid ? windowList(*pid) : std::nullopt;
    // An empty result can mean no agent, an unreadable list or no PiP window; callers cannot tell
    // these apart.
    if (!list) return {};
    std::vector<PiPWindow> open;
    for (const auto& window : *list) {
        const auto frame = axFrame(window);
        if (frame && PiPWindow::isPiPFrame(*frame)) open.push_back(PiPWindow{window, *frame});
    }
    return open;
}

std::optional<PiPWindow> AgentWindows::openPiPWindow() {
    const auto pid = pipAgentPID();
    if (!pid) return std::nullopt;
    const auto list = windowList(*pid);
    if (!list) return std::nullopt;
    for (const auto& window : *list) {
        const auto frame = axFrame(window);
        // Stops at the first match, so the windows after it are not read and known_ learns no
        // frame for them, unlike in openPiPWindows().
        if (frame && PiPWindow::isPiPFrame(*frame)) return PiPWindow{window, *frame};
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Floatmere's own moves

void AgentWindows::moveWindow(const AXElementRef& element, Point origin, double now) {
    // Known as moved from the moment the move was asked for; a move whose
    // value could not be made asked nothing of the agent.
    known_.wrote(element, now);
    // Every other status, a failed write included, records `origin` as the window's place;
    // resizeWindow() is stricter and records on success alone.
    if (accessibility_.setPosition(element, origin) != AXError::illegalArgument)
        learned(element, origin, std::nullopt, true);
}

void AgentWindows::moveWindowInBackground(const AXElementRef& element, Point origin, double now) {
    known_.wrote(element, now);
    // Learned as soon as the writer accepts the move, before it is made: no callback is passed
    // that could report the result later.
    if (accessibility_.writeInBackground(element, BackgroundWrite(origin), nullptr))
        learned(element, origin, std::nullopt, true);
}

void AgentWindows::writeFrameInBackground(const AXElementRef& element, const BackgroundWrite& write, double now,
                                          std::function<void(BackgroundWriteResult)> done) {
    known_.wrote(element, now);
    // Known where it is once the writer made the step, not before: a press
    // meanwhile is decided on the window where it still is.
    accessibility_.writeInBackground(
        element, write,
        whileAlive([element, write, done = std::move(done)](AgentWindows& windows, BackgroundWriteResult result) {
            // The halves are judged apart: if the position was set and the size failed, `origin`
            // is learned and the size known before stays.
            const bool moved = result.position == AXError::success;
            const bool resized = write.size && result.size == AXError::success;
            if (moved || resized)
                windows.learned(element, moved ? std::optional(write.origin) : std::nullopt,
                                resized ? write.size : std::nullopt, true);
            // Runs after learned(), so a handler that asks about the window gets the state with
            // this step in it.
            if (done) done(result);
        }));
    // Holds one window, the last written, and stays set after the step is made, until
    // withdrawInBackground() is called for that window or another takes its place.
    glideWritten_ = element;
}

void AgentWindows::axFrameInBackground(const AXElementRef& element, std::function<void(std::optional<Rect>)> done) {
    accessibility_.readFrameInBackground(
        element, whileAlive([element, done = std::move(done)](AgentWindows& windows, AXAnswer<Point> position,
                                                              AXAnswer<Size> size) {
            const auto p = windows.half(element, std::move(position));
            // After a failed position the size is not examined, so known_ hears of one failure per
            // read.
            const auto s = p ? windows.half(element, std::move(size)) : Read<Size>{};
            if (!p || !s) return done(std::nullopt);
            windows.learned(element, p.value, s.value, false);
            done(Rect(*p, *s));
        }));
}

void AgentWindows::withdrawInBackground(const AXElementRef& element) {
    accessibility_.withdrawInBackground(element);
    // windowAt() passes glideWritten_ itself as `element`, so this reset can empty the caller's
    // reference: `element` must not be used after it. The windows are compared by element, since
    // two references may name the same one.
    if (glideWritten_ && glideWritten_->isSameElement(*element)) glideWritten_ = nullptr;
}

void AgentWindows::axSizeInBackground(const AXElementRef& element, std::function<void(Read<Size>)> done) {
    accessibility_.readFrameInBackground(
        element,
        whileAlive([element, done = std::move(done)](AgentWindows& windows, AXAnswer<Point>, AXAnswer<Size> size) {
            auto s = windows.half(element, std::move(size));
            // Must come before the move below, which hands the value away. A failed position is
            // ignored here, as only the size was wanted.
            if (s) windows.learned(element, std::nullopt, s.value, false);
            done(std::move(s));
        }));
}

AXError AgentWindows::resizeWindow(const AXElementRef& element, Size size, double now) {
    known_.wrote(element, now);
    const AXError status = accessibility_.setSize(element, size);
    // After a refusal the size known before stays, though the stamp above has been set.
    if (status == AXError::success) learned(element, std::nullopt, size, true);
    return status;
}

AgentWindows::SizeAnswer AgentWindows::takesSizes(const AXElementRef& window) {
    if (const auto known = sizesOf(window); known != sizes_.end()) return {known->takes, false};
    // When the agent cannot tell, the first write decides.
    const auto settable = accessibility_.isSizeSettable(window);
    // A failed query counts as yes, to be corrected by sizeRefused(); a successful answer of
    // false, or one without a value, counts as no.
    const bool takes = settable.status != AXError::success || settable.value.value_or(false);
    answered(window, takes);
    return {takes, true};
}

void AgentWindows::sizeRefused(const AXElementRef& window) {
    // The old answer goes first, so that each window has one entry and a full list does not push
    // out another window's for it.
    if (const auto known = sizesOf(window); known != sizes_.end()) sizes_.erase(known);
    answered(window, false);
}

bool AgentWindows::keepsItsSize(const AXElementRef& window) const {
    // A settable query answered with no counts like a refused write. A window not in sizes_ gives
    // false.
    return std::any_of(sizes_.begin(), sizes_.end(),
                       [&](const Sizes& s) { return !s.takes && s.window->isSameElement(*window); });
}

std::vector<AgentWindows::Sizes>::iterator AgentWindows::sizesOf(const AXElementRef& window) {
    return std::find_if(sizes_.begin(), sizes_.end(), [&](const Sizes& s) { return s.window->isSameElement(*window); });
}

void AgentWindows::answered(const AXElementRef& window, bool takes) {
    // The agent closed the oldest long ago, most likely.
    if (sizes_.size() >= KnownWindows::kMostWindows) sizes_.pop_back();
    // New answers go to the front and lookups do not reorder, so the entry dropped above is the
    // one answered longest ago; if that window still exists, takesSizes() asks the agent again.
    sizes_.insert(sizes_.begin(), Sizes{window, takes});
}

// ---------------------------------------------------------------------------
// Watching the agent

bool AgentWindows::observe(std::int32_t pid) {
    const auto application = accessibility_.applicationElement(pid);
    AXError status = AXError::failure;
    auto created = accessibility_.createObserver(pid, &AgentWindows::observerCallback, status);
    // On failure the observer before and observedPID_ stay as they were.
    if (status != AXError::success || !created) return false;
    for (const auto notification : kObservedNotifications) created->observe(application, notification, this);
    created->addToMainRunLoop();
    // The observer before is released here, once its successor is already on the run loop.
    observer_ = std::move(created);
    observedPID_ = pid;
    return true;
}

std::optional<std::vector<AXElementRef>> AgentWindows::announcedWindows(std::int32_t pid) {
    auto list = readWindowList(pid);
    if (list)
        for (const auto& window : *list) seen(window, pid, WindowNotification::created);
    return list;
}

Subscription AgentWindows::onNotice(std::function<void(WindowNotification, const AXElementRef&, bool)> handler) {
    return noticeHandlers_.add(std::move(handler));
}

void AgentWindows::observerCallback(AXObserver&, const AXElementRef& element, WindowNotification notification,
                                    void* context) {
    // `context` is the `this` that observe() registered.
    static_cast<AgentWindows*>(context)->noticed(notification, element);
}

void AgentWindows::noticed(WindowNotification notification, const AXElementRef& element) {
    const bool echo = seen(element, observedPID_, notification);
    noticeHandlers_.tell(notification, element, echo);
}

bool AgentWindows::seen(const AXElementRef& element, std::int32_t pid, WindowNotification notification) {
    // The time passed in lets known_ set the notification against the window's last own write and
    // tell whether it is an echo.
    const bool echo = known_.seen(element, pid, notification, clock_.now());
    checkWhenQuiet();
    return echo;
}

// ---------------------------------------------------------------------------
// Presses

std::optional<PiPWindow> AgentWindows::windowAt(Point at, std::int64_t windowNumber) {
    // The press stops the glide: its next tick sees the user's hand.
    if (glideWritten_) withdrawInBackground(glideWritten_);
    if (windowNumber > 0) {
        // `false` means the registry was not needed for this press. When classify() cannot tell
        // the owner, the press is decided below by its point alone.
        const auto registryAsked = known_.numbered(windowNumber) ? std::optional<bool>(false) : classify(windowNumber);
        if (registryAsked) {
            // Relies on classify() having just noted a list that contains the number. Another
            // application's window ends the press here, without a read of the agent.
            if (!known_.numbered(windowNumber)->agent) return std::nullopt;
            return numberedWindowAt(windowNumber, at, *registryAsked);
        }
    }
    if (!known_.complete()) return askAgent(at);
    const auto agent = known_.agentPID();
    if (!agent) return std::nullopt;
    // Number 0 goes with a null `listed`: confirm() dereferences the rectangle only for a number
    // other than 0.
    return confirm(at, *agent, 0, nullptr).window;
}

std::optional<bool> AgentWindows::classify(std::int64_t number) {
    const auto listed = windowServer_.onScreenWindows();
    if (!listed) return std::nullopt;
    const auto entry =
        std::find_if(listed->begin(), listed->end(), [number](const WindowInfo& w) { return w.number == number; });
    if (entry == listed->end()) return std::nullopt;
    // An owner that is not the agent as last known may be the agent started again.
    const auto agent = known_.agentPID();
    // With the agent known as 512, an entry owned by 512 needs no query, while one owned by 700
    // does.
    const bool ask = !agent || entry->ownerPID != *agent;
    if (ask) known_.registryAnswered(pipAgentPID());
    // `ask` also tells known_ whether the registry was asked just before this list was noted.
    known_.note(*listed, ask);
    return ask;
}

void AgentWindows::noteWindows() {
    const auto listed = windowServer_.onScreenWindows();
    if (!listed) return;
    known_.registryAnswered(pipAgentPID());
    known_.note(*listed, true);
}

std::optional<PiPWindow> AgentWindows::numberedWindowAt(std::int64_t number, Point at, bool registryAsked) {
    // A copy, because the calls below change known_ while the owner and the listed rectangle are
    // still in use.
    const KnownWindows::Numbered numbered = *known_.numbered(number);
    auto confirmed = confirm(at, numbered.owner, number, &numbered.listed);
    // A refused read ends the press as well: without the permission, asking the agent further
    // would be refused too.
    if (confirmed.window || confirmed.refused) return confirmed.window;
    // Nothing known holds the point: ask the registry and the agent, as
    // without any knowledge.
    if (!registryAsked) known_.registryAnswered(pipAgentPID());
    // The owner is no longer the agent, or no agent runs: the number is struck off so that later
    // presses on it do not come this way.
    if (known_.agentPID() != numbered.owner) {
        known_.notTheAgents(number);
        return std::nullopt;
    }
    auto found = pipWindow(at, numbered.owner);
    if (found && KnownWindows::sameBounds(found->frame, numbered.listed)) known_.match(found->element, number);
    return found;
}

AgentWindows::Confirmed AgentWindows::confirm(Point at, std::int32_t pid, std::int64_t number, const Rect* listed) {
    for (const auto& element : known_.candidates(at, pid, number, listed)) {
        // The candidates were collected before the loop, and each axFrame() may make known_ forget
        // a window.
        if (!known_.isKnown(element)) continue;  // an earlier read found it gone
        const auto frame = axFrame(element);
        // Told apart from other failures, which only pass on to the next candidate.
        if (frame.status == AXError::apiDisabled) return {std::nullopt, true};
        if (!frame || !PiPWindow::isPiPFrame(*frame) || !frame->contains(at)) continue;
        // Only where both agree is the number this window's: during the
        // system's opening animation another window may be shown there.
        if (number != 0 && KnownWindows::sameBounds(*frame, *listed)) known_.match(element, number);
        return {PiPWindow{element, *frame}};
    }
    // No window and not refused: numberedWindowAt() takes this as leave to ask the agent.
    return {};
}

std::optional<PiPWindow> AgentWindows::askAgent(Point at) {
    const auto pid = pipAgentPID();
    // Told even when there is no pid, so that known_ learns that no agent is running.
    known_.registryAnswered(pid);
    if (!pid) return std::nullopt;
    // Its window list completes what is known.
    return pipWindow(at, *pid);
}

void AgentWindows::displaysChanged() {
    // Each new display's desktop is a new window, noted once the change has settled.
    numbersDue_ = true;
    checkWhenQuiet();
}

void AgentWindows::checkWhenQuiet() {
    // Each call starts the quiet time over: after notices at 10.00 and 10.20 the frames are read
    // at 10.45 at the earliest, on the next tick.
    lastHeard_ = clock_.now();
    // One timer serves however many changes arrive; a running one picks up the new lastHeard_.
    if (check_) return;
    check_ = clock_.scheduleRepeating(kQuietCheckInterval, [this](Timer& timer) { quietCheck(timer); });
}

void AgentWindows::quietCheck(Timer& timer) {
    // Still changing, or in the user's hand: reads now would hold up the
    // pointer. Without the permission they would be refused, and the frames
    // left unknown until the agent's next notification.
    if (clock_.now() - lastHeard_ < kQuietTime || holder_.userHolds() || !permission_.granted()) return;
    timer.invalidate();
    // Cleared before the reads, so that a change heard from now on starts a new timer. This may
    // release the last hold on `timer`, which must not be touched afterwards.
    check_ = nullptr;
    // The flag is cleared as it is read, so several display changes within one quiet period cost
    // one copy of the window list.
    if (std::exchange(numbersDue_, false)) noteWindows();
    // Each is learned, or forgotten once found gone.
    for (const auto& element : known_.unknownFrames()) axFrame(element);
}

}  // namespace floatmere
