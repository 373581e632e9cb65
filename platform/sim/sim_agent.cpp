#include "platform/sim/sim_agent.hpp"

#include <algorithm>

#include "platform/sim/sim_clock.hpp"

namespace floatmere::sim {

double easeInOut(double p) {
    p = std::clamp(p, 0.0, 1.0);
    return p < 0.5 ? 2 * p * p : 1 - (-2 * p + 2) * (-2 * p + 2) / 2;
}

std::int32_t SimAgent::start() {
    if (running_) quit();
    ++pid_;
    running_ = true;
    return pid_;
}

void SimAgent::quit() {
    running_ = false;
    for (auto& w : windows_) w.open = false;
}

void SimAgent::send(const SimWindow& window, const std::string& name) {
    if (notify_) notify_(window, name);
}

int SimAgent::open(const Rect& final, const std::optional<Rect>& from, double duration) {
    SimWindow w;
    w.number = static_cast<int>(windows_.size()) + 1;
    w.pid = pid_;
    w.frame = final;
    w.openedAt = clock_.now();
    w.duration = duration;
    if (from)
        w.delta = Rect(from->minX() - final.minX(), from->minY() - final.minY(), from->width() - final.width(),
                       from->height() - final.height());
    w.path.push_back(final);
    windows_.push_back(w);
    send(windows_.back(), "AXWindowCreated");
    return w.number;
}

void SimAgent::close(int number) {
    if (auto* w = window(number)) w->open = false;
}

void SimAgent::resize(int number, Size size) {
    auto* w = window(number);
    if (!w || !w->open) return;
    w->frame.size = size;
    changed(*w);
    send(*w, "AXWindowResized");
}

void SimAgent::move(int number, Point origin) {
    auto* w = window(number);
    if (!w || !w->open) return;
    w->frame.origin = origin;
    changed(*w);
    send(*w, "AXWindowMoved");
}

void SimAgent::changed(SimWindow& w) {
    if (w.path.size() > 1 && w.changedAt == clock_.now())
        w.path.back() = w.frame;
    else
        w.path.push_back(w.frame);
    w.changedAt = clock_.now();
}

SimWindow* SimAgent::window(int number) {
    if (number < 1 || number > static_cast<int>(windows_.size())) return nullptr;
    return &windows_[static_cast<size_t>(number - 1)];
}

const SimWindow* SimAgent::window(int number) const { return const_cast<SimAgent*>(this)->window(number); }

std::vector<const SimWindow*> SimAgent::openWindowsFrontToBack() const {
    std::vector<const SimWindow*> list;
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if (it->open) list.push_back(&*it);
    return list;
}

SimWindow* SimAgent::windowAt(Point p) {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        if (!it->open) continue;
        const auto shown = shownFrame(*it);
        if (shown && shown->contains(p)) return &*it;
    }
    return nullptr;
}

const SimWindow* SimAgent::windowAt(Point p) const { return const_cast<SimAgent*>(this)->windowAt(p); }

void SimAgent::restartPaths() {
    for (auto& w : windows_) {
        w.path = {w.frame};
        w.changedAt = kDistantPast;
    }
}

std::optional<Rect> SimAgent::shownFrame(const SimWindow& w) const {
    if (!w.open) return std::nullopt;
    const double p = w.duration > 0 ? (clock_.now() - w.openedAt) / w.duration : 1.0;
    const double remaining = 1 - easeInOut(p);
    return Rect(w.frame.minX() + remaining * w.delta.minX(), w.frame.minY() + remaining * w.delta.minY(),
                w.frame.width() + remaining * w.delta.width(), w.frame.height() + remaining * w.delta.height());
}

}  // namespace floatmere::sim
