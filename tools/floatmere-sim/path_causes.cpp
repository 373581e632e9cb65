#include "tools/floatmere-sim/path_causes.hpp"

#include <algorithm>

#include "app/core/display_space.hpp"

namespace floatmere::sim {

namespace {

double overlap(const Rect& a, const Rect& b) {
    const double w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return w > 0 && h > 0 ? w * h : 0;
}

// At least half of the frame on one display's visible frame.
bool inView(const Rect& frame, const std::vector<Screen>& screens) {
    const double primaryHeight = screens.empty() ? 0 : screens.front().frame.height();
    return std::ranges::any_of(screens, [&](const Screen& s) {
        return 2 * overlap(frame, DisplaySpace::fromScreen(s.visibleFrame, primaryHeight)) >=
               frame.width() * frame.height();
    });
}

}  // namespace

void PathCauses::mark(const SimWindow& window, std::size_t from) {
    auto& marks = marks_[window.number];
    const PathKind kind = cause_ == Cause::drag ? PathKind::drag : PathKind::glide;
    const Mark next{{from, kind}, cause_ == Cause::displays};
    // A cause under which it did not move leaves no stretch: the one before
    // goes on when it was of the same kind.
    if (!marks.empty() && marks.back().segment.from == from) marks.pop_back();
    if (!marks.empty() && !next.afterDisplayChange && !marks.back().afterDisplayChange &&
        marks.back().segment.kind == kind)
        return;
    marks.push_back(next);
}

void PathCauses::begin(Cause cause, const SimAgent& agent) {
    // Each display change starts a stretch of its own: back into view after
    // one, to its place there after the next.
    const bool changed = cause != cause_ || cause == Cause::displays;
    cause_ = cause;
    for (const auto& w : agent.windows())
        if (changed || !marks_.contains(w.number)) mark(w, w.path.empty() ? 0 : w.path.size() - 1);
}

void PathCauses::end(const SimAgent& agent, const std::vector<Screen>& screens) {
    for (const auto& w : agent.windows()) {
        if (!marks_.contains(w.number)) {
            mark(w, 0);  // it opened under this command's cause
            continue;
        }
        Mark& last = marks_[w.number].back();
        if (!last.afterDisplayChange || w.path.size() <= last.segment.from + 1) continue;
        if (!inView(w.path[last.segment.from], screens)) last.segment.kind = PathKind::rescue;
        last.afterDisplayChange = false;
    }
}

PathSegments PathCauses::segments() const {
    PathSegments out;
    for (const auto& [number, marks] : marks_)
        for (const auto& m : marks) out[number].push_back(m.segment);
    return out;
}

}  // namespace floatmere::sim
