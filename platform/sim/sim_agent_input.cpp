/*
 * Interprets a press, its drags and the release as one gesture on the agent's window. The press
 * fixes the window, its frame and the kind of gesture; each drag is worked out from that stored
 * state rather than from the previous drag, so rounding does not build up. The release decides
 * between a click and a snap, and resulting changes go through the agent, which notifies as usual.
 */
#include "platform/sim/sim_agent_input.hpp"

#include <algorithm>
#include <limits>

#include "platform/sim/sim_agent.hpp"
#include "platform/sim/sim_screens.hpp"

namespace floatmere::sim {

void SimAgentInput::receive(const ReceivedEvent& event) {
    switch (event.type) {
        case EventType::leftMouseDown: pressed(event); break;
        case EventType::leftMouseDragged: dragged(event.location); break;
        case EventType::leftMouseUp: released(event); break;
        default: break;
    }
}

void SimAgentInput::pressed(const ReceivedEvent& event) {
    // A press starts afresh, even when the last one was never released.
    press_.reset();
    if (!event.window) return;
    const auto* window = agent_.window(*event.window);
    if (!window || !window->open) return;
    Press press;
    press.window = window->number;
    press.location = event.location;
    press.frame = window->frame;
    const Rect& f = press.frame;
    // For a frame at (1100, 645) sized 320 by 180, x below 1112 grabs the left edge and x from
    // 1408 the right. Near a corner both directions are set.
    if (!f.insetBy(kEdgeBand, kEdgeBand).contains(event.location)) {
        press.gesture = Gesture::resize;
        if (event.location.x < f.minX() + kEdgeBand)
            press.horizontal = -1;
        else if (event.location.x >= f.maxX() - kEdgeBand)
            press.horizontal = 1;
        if (event.location.y < f.minY() + kEdgeBand)
            press.vertical = -1;
        else if (event.location.y >= f.maxY() - kEdgeBand)
            press.vertical = 1;
    }
    press_ = press;
}

// The window that got the press gets the drags, wherever the pointer goes.
void SimAgentInput::dragged(Point location) {
    if (!press_) return;
    // A drag that has not left the press point keeps the press a click. Once moved, returning to
    // that point is honoured, so the window can go back.
    if (location == press_->location && !press_->moved) return;
    press_->moved = true;
    // A move keeps the pointer's offset in the frame: pressed at (1200, 700) with origin (1100,
    // 645), a drag to (1210, 690) gives origin (1110, 635).
    if (press_->gesture == Gesture::resize)
        resize(location);
    else
        agent_.move(press_->window, location - (press_->location - press_->frame.origin));
}

void SimAgentInput::released(const ReceivedEvent& event) {
    if (!press_) return;
    const Press press = *press_;
    press_.reset();
    if (!press.moved) {
        // A click needs the release over the pressed window; a release over no window does not
        // count.
        if (event.window == press.window) {
            ++clicks_;
            // erase() returns 0 when the window was not paused, and then it becomes paused.
            if (!paused_.erase(press.window)) paused_.insert(press.window);
        }
        return;
    }
    if (press.gesture == Gesture::move) snapToCorner(press.window);
}

// Width follows the grabbed side (or the height follows the grabbed top or
// bottom), the other side keeps the aspect ratio, and the opposite sides stay
// where they were.
void SimAgentInput::resize(Point location) {
    const Press& p = *press_;
    const Rect& f = p.frame;
    const Point moved = location - p.location;
    // Dragging the left edge of a 320 by 180 frame 40 points left gives width 320 + 40 = 360 and
    // height 202.5; the origin moves left by 40. In a corner the horizontal movement decides.
    double width = f.width() + p.horizontal * moved.x;
    if (p.horizontal == 0) width = (f.height() + p.vertical * moved.y) * f.width() / f.height();
    // The limit is applied before height and origin are derived, so the ratio and the opposite
    // sides hold at the minimum too.
    width = std::max(width, kMinimumWidth);
    const Size size{width, width * f.height() / f.width()};
    const Point origin{p.horizontal < 0 ? f.maxX() - size.width : f.minX(),
                       p.vertical < 0 ? f.maxY() - size.height : f.minY()};
    // The agent's resize keeps the top-left corner, so grabbing the left or top needs a move as
    // well, and observers get two notifications.
    agent_.resize(p.window, size);
    if (origin != f.origin) agent_.move(p.window, origin);
}

void SimAgentInput::snapToCorner(int number) {
    const auto* window = agent_.window(number);
    const auto screens = screens_.inDisplaySpace();
    if (!window || !window->open || screens.empty()) return;
    const Point centre = window->frame.center();
    Rect visible;
    double nearest = std::numeric_limits<double>::infinity();
    for (const auto& screen : screens) {
        const Rect& r = screen.visibleFrame;
        // The distance is zero when the centre is inside the visible frame. Squares are enough for
        // comparing, and on a tie the earlier screen stays chosen.
        const double dx = centre.x - std::clamp(centre.x, r.minX(), r.maxX());
        const double dy = centre.y - std::clamp(centre.y, r.minY(), r.maxY());
        const double distance = dx * dx + dy * dy;
        if (distance < nearest) {
            nearest = distance;
            visible = r;
        }
    }
    const Size size = window->frame.size;
    // In a visible frame of 1440 by 900 at the origin, a 320 by 180 window centred at (1260, 735)
    // goes to (1104, 704). A centre exactly on the middle line goes right or down.
    const Point corner{
        centre.x < visible.midX() ? visible.minX() + kCornerInset : visible.maxX() - kCornerInset - size.width,
        centre.y < visible.midY() ? visible.minY() + kCornerInset : visible.maxY() - kCornerInset - size.height};
    if (corner != window->frame.origin) agent_.move(number, corner);
}

}  // namespace floatmere::sim
