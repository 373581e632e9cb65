#include "app/pip/pip_glide.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/pip/easing.hpp"

namespace floatmere {

namespace {

constexpr double kTickInterval = 1.0 / 120;
// A window this much wider or narrower than at the start is another one.
constexpr double kWidthTolerance = 0.1;
// However the curve goes on, the glide ends after two seconds of ticks.
constexpr int kTickLimit = 241;
// The shown window has left its final frame once it is this far from it;
// after this many ticks the glide takes over wherever it is.
constexpr double kTakeOverStep = 2;
constexpr int kTakeOverPatience = 10;
// Shown this close to its final frame, and that this close to the target:
// there is nothing to glide.
constexpr double kNothingToDoRadius = 8;
// How long an opening waits for the window server to show the window before
// it gives up: 1.5 s, far beyond the system's own opening animation, and
// soon enough that a late take-over still meets the tick limit. A window
// never listed would otherwise keep the timer running for ever.
constexpr int kShowPatience = 180;
// A size write the agent was too busy for is tried again with the next step,
// this many writes in a row at most (a quarter of a second of ticks); then
// this glide goes on without the size, and the window's next glide tries
// again.
constexpr int kMostBusySizeWrites = 30;

// Only these say that the agent will not take the size: any other failure
// (cannot complete, the messaging timeout among them) says it was busy.
bool refusal(AXError status) {
    return status == AXError::attributeUnsupported || status == AXError::illegalArgument ||
           status == AXError::notImplemented;
}

}  // namespace

struct PiPGlide::Motion {
    Motion(Request r, bool resizing)
        : request(std::move(r)),
          width(request.frame.width()),
          half{request.frame.width() / 2, request.frame.height() / 2},
          targetCenter(resizing ? request.sized->center() : request.target + half),
          phase(request.opening && !request.resumed ? Phase::waitingToBeShown : Phase::gliding),
          start(request.frame.center()),
          made(request.frame.size),
          sizing(resizing),
          widest(resizing ? std::max(width, request.sized->width()) : width),
          narrowest(resizing ? std::min(width, request.sized->width()) : width) {}

    // Still the window the glide began with: its width is within the
    // tolerance of the widths the glide takes it through.
    bool sameWindow(double w) const {
        if (w >= narrowest && w <= widest) return true;
        const double edge = w < narrowest ? narrowest : widest;
        return std::abs(w - edge) < kWidthTolerance * edge;
    }
    // Without the size: on to `target` with the size the window has.
    void keepSize() {
        sizing = false;
        half = {made.width / 2, made.height / 2};
        targetCenter = request.target + half;
    }

    const Request request;
    const double width;
    Point half;
    Point targetCenter;

    Phase phase;
    int ticks = 0;
    Point start;   // centre where the glide begins
    Point offset;  // shown minus accessibility frame at the take-over
    double startTime = 0;
    std::shared_ptr<Timer> timer;
    Subscription notices;  // the agent's resizes of the window

    // The size the window was last given (its own at the start).
    Size made;
    // Position and size together, from the frame's size to the sized frame's.
    bool sizing;
    const double widest;
    const double narrowest;
    int busySizeWrites = 0;  // in a row
    bool checking = false;   // the window's size is being read
    // Landing: the read of the last step that counts, once it has landed.
    int landingRead = 0;
};

PiPGlide::PiPGlide(Clock& clock, WindowServer& windowServer, AgentWindows& windows, PiPHolder& holder)
    : clock_(clock), windowServer_(windowServer), windows_(windows), holder_(holder) {}

PiPGlide::~PiPGlide() {
    if (current_) current_->timer->invalidate();
}

PiPGlide::Phase PiPGlide::phase() const { return current_ ? current_->phase : Phase::idle; }

bool PiPGlide::sizeFirst(Size from, Size to) { return to.width * to.height < from.width * from.height; }

void PiPGlide::start(Request request) {
    stop();
    if (holder_.userHolds()) {
        holder_.askForRescue();
        if (request.ended) request.ended(Outcome::stopped, 0, std::nullopt);
        return;
    }
    const bool resizing = request.sized && request.sized->size != request.frame.size && takesSizes(request);
    auto motion = std::make_shared<Motion>(std::move(request), resizing);
    motion->startTime = clock_.now();
    current_ = motion;
    holder_.glideStarted(motion->request.opening);
    // The engine outlives every timer it starts (its destructor invalidates
    // the last one) and every subscription (the motion holds it).
    motion->timer = clock_.scheduleRepeating(kTickInterval, whileCurrent([this](Motion& m, Timer&) { tick(m); }));
    motion->notices = windows_.onNotice(
        whileCurrent([this](Motion& m, WindowNotification notification, const AXElementRef& window, bool) {
            // A sized glide's resizes are its own, and its next step writes
            // the size again: only one that keeps the window's size asks.
            if (notification == WindowNotification::resized && !m.sizing && window->isSameElement(*m.request.element))
                check(m);
        }));
}

void PiPGlide::stop() {
    if (current_) end(*current_, Outcome::stopped);
}

void PiPGlide::end(Motion& m, Outcome outcome, const std::optional<Rect>& placed) {
    m.timer->invalidate();
    m.notices.reset();
    // Whatever comes next (the user's drag, "Bring PiP Here", the next
    // glide) moves the window from where this one leaves it.
    if (outcome == Outcome::stopped) windows_.withdrawInBackground(m.request.element);
    const auto keep = current_;  // the motion lives through its end's report
    current_ = nullptr;
    holder_.glideEnded();
    if (m.request.ended) m.request.ended(outcome, m.ticks, placed);
}

bool PiPGlide::takesSizes(const Request& request) {
    const auto answer = windows_.takesSizes(request.element);
    if (answer.asked && !answer.takes && request.sizeRefused)
        request.sizeRefused(request.sized->size, request.frame.size);
    return answer.takes;
}

void PiPGlide::tick(Motion& m) {
    // The user's hand stops it where the window is, before anything is written.
    if (holder_.userHolds()) {
        holder_.askForRescue();
        return end(m, Outcome::stopped);
    }
    if (m.phase == Phase::landing) return;
    ++m.ticks;
    if (m.phase == Phase::waitingToBeShown) {
        check(m);
        if (!takeOver(m)) return;
    }
    // One moment for the whole tick.
    step(m, clock_.now() - m.startTime);
}

bool PiPGlide::takeOver(Motion& m) {
    const auto windows = m.request.agent ? windowServer_.onScreenWindows() : std::nullopt;
    const auto shown =
        windows ? windows_.shownOpening(m.request.element, m.request.frame, *windows, *m.request.agent) : std::nullopt;
    if (!shown) {
        if (m.ticks >= kShowPatience) end(m, Outcome::notShown);
        return false;
    }
    const Point expected = m.request.frame.center();
    const Point d{shown->midX() - expected.x, shown->midY() - expected.y};
    // The shown window has not left its final frame yet.
    if (std::abs(d.x) < kTakeOverStep && std::abs(d.y) < kTakeOverStep && m.ticks < kTakeOverPatience) return false;
    m.start = shown->center();
    m.offset = d;
    m.startTime = clock_.now();
    m.phase = Phase::gliding;
    if (m.request.tookOver) m.request.tookOver(*shown, d, m.ticks);
    const Point still = m.targetCenter - m.start;
    if (!m.sizing && std::hypot(d.x, d.y) < kNothingToDoRadius && std::hypot(still.x, still.y) < kNothingToDoRadius) {
        end(m, Outcome::nothingToDo);
        return false;
    }
    return true;
}

void PiPGlide::step(Motion& m, double elapsed) {
    const bool last = !(Easing::goesOn(elapsed, m.request.soft) && m.ticks < kTickLimit);
    if (last) {
        m.phase = Phase::landing;
        return land(m);
    }
    const Point c = Easing::center(m.start, m.targetCenter, m.offset, elapsed, m.request.soft);
    if (!m.sizing) return write(m, BackgroundWrite(c - m.half));
    // The size the curve has reached, about the centre the curve has
    // reached: when the agent is too busy for the size, that one frame's
    // centre is off by half the step.
    const Size size = Easing::size(m.request.frame.size, m.request.sized->size, elapsed, m.request.soft);
    BackgroundWrite next(c - Point{size.width / 2, size.height / 2});
    if (size != m.made) {
        next.size = size;
        next.sizeFirst = sizeFirst(m.made, size);
    }
    write(m, next);
}

void PiPGlide::write(Motion& m, const BackgroundWrite& step) {
    // The writer takes the latest step of the window: one that the agent had
    // no time for yet gives way, unmade and untold.
    windows_.writeFrameInBackground(
        m.request.element, step, clock_.now(),
        whileCurrent([this, step](Motion& motion, BackgroundWriteResult result) { written(motion, step, result); }));
}

void PiPGlide::land(Motion& m) {
    BackgroundWrite last(m.request.target);
    if (m.sizing) {
        const Rect& to = *m.request.sized;
        last.origin = to.origin;
        if (to.size != m.made) {
            last.size = to.size;
            last.sizeFirst = sizeFirst(m.made, to.size);
        }
    }
    write(m, last);
    // Read once the writer has made the step: what the window became, as
    // the agent may keep its own aspect ratio or limits. Only the read after
    // the latest landing write counts.
    const int read = ++m.landingRead;
    windows_.axFrameInBackground(m.request.element,
                                 whileCurrent([this, read](Motion& motion, const std::optional<Rect>& frame) {
                                     if (read == motion.landingRead) end(motion, Outcome::arrived, frame);
                                 }));
}

void PiPGlide::written(Motion& m, const BackgroundWrite& step, BackgroundWriteResult result) {
    if (result.position == AXError::apiDisabled || result.size == AXError::apiDisabled)
        return end(m, Outcome::interrupted);
    if (result.position == AXError::invalidUIElement) return end(m, Outcome::lost);
    // Steps written before the glide gave up the size tell nothing new.
    if (!step.size || !m.sizing) return;
    if (result.size == AXError::success) {
        m.made = *step.size;
        m.busySizeWrites = 0;
        return;
    }
    if (refusal(result.size)) {
        // Never fought: one refusal is the agent's answer for this window.
        windows_.sizeRefused(m.request.element);
        m.keepSize();
        if (m.request.sizeRefused) m.request.sizeRefused(m.request.sized->size, m.made);
    } else if (++m.busySizeWrites > kMostBusySizeWrites) {
        m.keepSize();
    } else if (m.phase != Phase::landing) {
        return;  // the next step asks for its size again
    }
    // Landing, or on without the size: the end as it is now.
    if (m.phase == Phase::landing) land(m);
}

void PiPGlide::check(Motion& m) {
    if (m.checking) return;
    m.checking = true;
    windows_.axSizeInBackground(m.request.element, whileCurrent([this](Motion& motion, AgentWindows::Read<Size> size) {
                                    motion.checking = false;
                                    if (size.status == AXError::apiDisabled) return end(motion, Outcome::interrupted);
                                    if (!size || !motion.sameWindow(size->width)) end(motion, Outcome::lost);
                                }));
}

}  // namespace floatmere
