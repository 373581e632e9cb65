#include "app/pip/pip_glide.hpp"

#include <cmath>
#include <utility>

#include "app/pip/easing.hpp"

namespace floatmere {

namespace {

constexpr double kTickInterval = 1.0 / 120;
constexpr double kWidthTolerance = 0.1;  // a window this much wider or narrower is another one
constexpr int kTickLimit = 241;

}  // namespace

struct PiPGlide::Move {
    AXElementRef element;
    double width;
    Point start;  // centre
    Point target;
    Point half;
    bool soft;
    double startTime;
    Done done;
    int ticks = 0;
};

PiPGlide::PiPGlide(Clock& clock, PiPLookup& lookup, std::function<bool()> userHolds)
    : clock_(clock), lookup_(lookup), userHolds_(std::move(userHolds)) {}

PiPGlide::~PiPGlide() {
    if (timer_) timer_->invalidate();
}

void PiPGlide::start(const PiPWindow& window, Point target, bool soft, Done done) {
    if (timer_) timer_->invalidate();
    const Point half{window.frame.width() / 2, window.frame.height() / 2};
    auto move = std::make_shared<Move>(Move{window.element, window.frame.width(), window.frame.center(), target, half,
                                            soft, clock_.now(), std::move(done)});
    timer_ = clock_.scheduleRepeating(kTickInterval, [this, move](Timer& timer) { tick(*move, timer); });
}

void PiPGlide::tick(Move& m, Timer& timer) {
    ++m.ticks;
    const auto frame = lookup_.axFrame(m.element);
    // Closed, resized, or taken in hand by the user: the window stays where it is.
    if (!frame || !(std::abs(frame->width() - m.width) < kWidthTolerance * m.width) || userHolds_()) {
        timer.invalidate();
        return;
    }
    const double elapsed = clock_.now() - m.startTime;
    const Point c = Easing::center(m.start, m.target + m.half, Point{}, elapsed, m.soft);
    lookup_.moveWindow(m.element, c - m.half, clock_.now());
    if (Easing::goesOn(elapsed, m.soft) && m.ticks < kTickLimit) return;

    timer.invalidate();
    lookup_.moveWindow(m.element, m.target, clock_.now());
    const Done done = std::move(m.done);
    if (done) done(lookup_.axFrame(m.element));
}

}  // namespace floatmere
