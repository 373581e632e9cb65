#include "app/pip/glide_intents.hpp"

#include <cmath>

#include "app/placement/placement_geometry.hpp"

namespace floatmere {

namespace {

// Closer than this to its target, a window is where it belongs.
constexpr double kSamePlace = 0.5;

bool samePlace(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y) < kSamePlace; }

Point centredIn(Size size, const Rect& frame) {
    return Point{frame.midX() - size.width / 2, frame.midY() - size.height / 2};
}

}  // namespace

std::optional<GlideIntents::Plan> GlideIntents::opening(const Rect& final, const Placement::Recall& remembered,
                                                        bool soft) {
    if (!soft && !remembered.origin) return std::nullopt;
    return Plan{remembered.origin.value_or(final.origin), remembered.sized, soft};
}

std::optional<GlideIntents::Plan> GlideIntents::newSetup(const Rect& window, const Placement::Recall& kept,
                                                         bool keepsItsSize, bool soft) {
    if (!kept.origin) return std::nullopt;
    // Where the user left it on this setup, since the change: it stays.
    if (kept.center && samePlace(window.center(), *kept.center)) return std::nullopt;
    const Plan plan{*kept.origin, keepsItsSize ? std::nullopt : kept.sized, soft};
    if (alreadyThere(window, plan)) return std::nullopt;
    return plan;
}

std::optional<GlideIntents::Plan> GlideIntents::rescue(const Rect& window, const std::vector<Rect>& visible,
                                                       bool soft) {
    if (!PlacementGeometry::mostlyOff(window, visible)) return std::nullopt;
    const auto nearest = PlacementGeometry::nearestFrame(window.center(), visible);
    if (!nearest) return std::nullopt;
    Point target = PlacementGeometry::keptInside(window, visible[*nearest]);
    // A display too small to hold half of the window: the nearest that can.
    if (PlacementGeometry::mostlyOff(Rect(target, window.size), visible)) {
        std::vector<Rect> holding;
        for (const auto& frame : visible)
            if (!PlacementGeometry::mostlyOff(Rect(PlacementGeometry::keptInside(window, frame), window.size), visible))
                holding.push_back(frame);
        if (const auto able = PlacementGeometry::nearestFrame(window.center(), holding))
            target = PlacementGeometry::keptInside(window, holding[*able]);
    }
    if (samePlace(target, window.origin)) return std::nullopt;
    if (PlacementGeometry::largestShareInside(Rect(target, window.size), visible) <=
        PlacementGeometry::largestShareInside(window, visible))
        return std::nullopt;
    return Plan{target, std::nullopt, soft};
}

std::optional<GlideIntents::Plan> GlideIntents::bringHere(const Rect& window, Point pointer,
                                                          const std::vector<Screen>& screens,
                                                          const std::optional<Size>& kept, bool keepsItsSize,
                                                          bool soft) {
    const auto to = bringHereFrame(pointer, screens);
    if (!to) return std::nullopt;
    const auto visible = PlacementGeometry::visibleFrames(screens);
    const Rect& from = visible[*PlacementGeometry::frameOf(window, visible)];
    const bool fits = window.width() <= to->width() && window.height() <= to->height();
    // At its own size: the same place, or, too large for the frame, its middle.
    Plan plan{fits ? PlacementGeometry::samePlace(window, from, *to) : centredIn(window.size, *to), std::nullopt, soft};
    if (keepsItsSize || (!kept && fits)) return plan;
    const Size size = PlacementGeometry::fittedSize(kept ? kept->width : window.width(), window.size, *to,
                                                    Placement::kMinimumSizedWidth);
    plan.sized = Rect(PlacementGeometry::samePlace(window, from, *to, size), size);
    return plan;
}

std::optional<Rect> GlideIntents::bringHereFrame(Point pointer, const std::vector<Screen>& screens) {
    const auto to = PlacementGeometry::nearestFrame(pointer, PlacementGeometry::fullFrames(screens));
    if (!to) return std::nullopt;
    return PlacementGeometry::visibleFrames(screens)[*to];
}

bool GlideIntents::alreadyThere(const Rect& window, const Plan& plan) {
    if (!plan.sized) return samePlace(plan.target, window.origin);
    return samePlace(plan.sized->origin, window.origin) &&
           samePlace(Point{plan.sized->width(), plan.sized->height()}, Point{window.width(), window.height()});
}

}  // namespace floatmere
