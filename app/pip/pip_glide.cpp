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
// A size write the agent was too busy for is tried again on the next tick,
// this many ticks in a row at most (a quarter of a second); then this glide
// goes on without the size, and the window's next glide tries again.
constexpr int kMostBusySizeTicks = 30;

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
    void keepSize(Size kept) {
        sizing = false;
        half = {kept.width / 2, kept.height / 2};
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

    // Position and size together, from the frame's size to the sized frame's.
    bool sizing;
    const double widest;
    const double narrowest;
    // The sized frame is written; the next tick reads back what it became.
    bool landed = false;
    int busySizeTicks = 0;  // in a row
};

PiPGlide::PiPGlide(Clock& clock, WindowServer& windowServer, AgentWindows& windows, PiPHolder& holder)
    : clock_(clock), windowServer_(windowServer), windows_(windows), holder_(holder) {}

PiPGlide::~PiPGlide() {
    if (current_) current_->timer->invalidate();
}

PiPGlide::Phase PiPGlide::phase() const { return current_ ? current_->phase : Phase::idle; }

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
    // The block holds the motion; the engine outlives every timer it starts
    // (its destructor invalidates the last one).
    motion->timer = clock_.scheduleRepeating(kTickInterval, [this, weak = std::weak_ptr<Motion>(motion)](Timer&) {
        if (const auto m = weak.lock()) tick(*m);
    });
}

void PiPGlide::stop() {
    if (current_) end(*current_, Outcome::stopped);
}

void PiPGlide::end(Motion& m, Outcome outcome, const std::optional<Rect>& placed) {
    m.timer->invalidate();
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

PiPGlide::SizeWrite PiPGlide::resizeStep(Motion& m, Size size, Size current) {
    const AXError status =
        size == current ? AXError::success : windows_.resizeWindow(m.request.element, size, clock_.now());
    if (status == AXError::success) {
        m.busySizeTicks = 0;
        return SizeWrite::made;
    }
    if (!refusal(status)) {
        if (++m.busySizeTicks <= kMostBusySizeTicks) return SizeWrite::busy;
        m.keepSize(current);
        return SizeWrite::refused;
    }
    // Never fought: one refusal is the agent's answer for this window.
    windows_.sizeRefused(m.request.element);
    m.keepSize(current);
    if (m.request.sizeRefused) m.request.sizeRefused(m.request.sized->size, current);
    return SizeWrite::refused;
}

void PiPGlide::tick(Motion& m) {
    ++m.ticks;
    // The user's hand stops it where the window is, before anything is asked.
    if (holder_.userHolds()) {
        holder_.askForRescue();
        return end(m, Outcome::stopped);
    }
    // What the window became: the agent may keep its own aspect ratio or limits.
    if (m.landed) return end(m, Outcome::arrived, windows_.axFrame(m.request.element).value);

    // Only the width tells whether the window is still the one to glide: one read.
    const auto size = windows_.axSize(m.request.element);
    if (size.status == AXError::apiDisabled) return end(m, Outcome::interrupted);
    if (!size || !m.sameWindow(size->width)) return end(m, Outcome::lost);
    if (m.phase == Phase::waitingToBeShown && !takeOver(m)) return;
    // One moment for the whole tick, however long its calls take.
    const double elapsed = clock_.now() - m.startTime;
    if (m.sizing && sizeStep(m, *size, elapsed)) return;
    positionStep(m, *size, elapsed);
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

bool PiPGlide::sizeStep(Motion& m, Size current, double elapsed) {
    const Rect& to = *m.request.sized;
    const bool last = !(Easing::goesOn(elapsed, m.request.soft) && m.ticks < kTickLimit);
    const Size step = last ? to.size : Easing::size(m.request.frame.size, to.size, elapsed, m.request.soft);
    const Point c = last ? to.center() : Easing::center(m.start, m.targetCenter, m.offset, elapsed, m.request.soft);
    switch (resizeStep(m, step, current)) {
        case SizeWrite::made:
            windows_.moveWindow(m.request.element, last ? to.origin : c - Point{step.width / 2, step.height / 2},
                                clock_.now());
            m.landed = last;
            return true;
        case SizeWrite::busy:
            windows_.moveWindow(m.request.element, c - Point{current.width / 2, current.height / 2}, clock_.now());
            return true;
        case SizeWrite::refused: break;
    }
    // Refused: this tick goes on with the position alone.
    return false;
}

void PiPGlide::positionStep(Motion& m, Size current, double elapsed) {
    const Point c = Easing::center(m.start, m.targetCenter, m.offset, elapsed, m.request.soft);
    windows_.moveWindow(m.request.element, c - m.half, clock_.now());
    if (Easing::goesOn(elapsed, m.request.soft) && m.ticks < kTickLimit) return;

    windows_.moveWindow(m.request.element, m.request.target, clock_.now());
    // Where it went, with the size this tick read.
    const auto placed = windows_.axPosition(m.request.element);
    end(m, Outcome::arrived, placed ? std::optional<Rect>(Rect(*placed, current)) : std::nullopt);
}

}  // namespace floatmere
