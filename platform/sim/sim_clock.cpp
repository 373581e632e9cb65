#include "platform/sim/sim_clock.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace floatmere::sim {

namespace {
struct Later {
    template <class E>
    bool operator()(const E& a, const E& b) const {
        return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }
};

// A late firing does not pile up: the next one is one interval after the
// scheduled time, or after now when that has passed already. Always later
// than now, also where the interval is lost to rounding at such a time
// (due + interval == due).
double nextFiring(double due, double interval, double now) {
    double next = due + interval;
    while (next <= now) {
        const double later = next + interval;
        if (later == next) break;
        next = later;
    }
    return next > now ? next : std::nextafter(now, std::numeric_limits<double>::infinity());
}

}  // namespace

class SimClock::SimTimer final : public Timer {
public:
    SimTimer(double interval, std::function<void(Timer&)> block) : interval(interval), block(std::move(block)) {}
    // As NSTimer, an invalidated timer lets go of its block, and with it of
    // whatever the block holds. What the block holds may invalidate this
    // timer again as it goes: the block is taken out first, so that the
    // second call finds nothing left to release.
    void invalidate() override {
        valid = false;
        if (!firing) release();
    }
    void release() {
        std::function<void(Timer&)> released;
        released.swap(block);  // a moved-from function need not be empty
    }
    bool isValid() const override { return valid; }

    double interval;
    std::function<void(Timer&)> block;
    bool valid = true;
    bool firing = false;  // the block runs: it is let go of afterwards
};

double SimClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

double SimClock::outsideNow() const {
    std::lock_guard lock(mutex_);
    return outside_;
}

void SimClock::setNow(double t) {
    std::lock_guard lock(mutex_);
    now_ = t;
    outside_ = t;
}

void SimClock::schedule(double due, std::function<void()> run) {
    std::lock_guard lock(mutex_);
    queue_.push_back(Entry{due, sequence_++, std::move(run)});
    std::push_heap(queue_.begin(), queue_.end(), Later{});
}

void SimClock::armTimer(const std::shared_ptr<SimTimer>& timer, double due) {
    // The queue keeps the timer alive while it is valid, as a run loop does.
    schedule(due, [this, timer, due] {
        if (!timer->valid) return;
        timer->firing = true;
        timer->block(*timer);
        timer->firing = false;
        if (!timer->valid) timer->release();
        if (timer->valid) armTimer(timer, nextFiring(due, timer->interval, now()));
    });
}

std::shared_ptr<Timer> SimClock::scheduleRepeating(double interval, std::function<void(Timer&)> block) {
    auto timer = std::make_shared<SimTimer>(interval, std::move(block));
    {
        std::lock_guard lock(mutex_);
        std::erase_if(timers_, [](const auto& t) { return t.expired(); });
        timers_.push_back(timer);
    }
    armTimer(timer, now() + interval);
    return timer;
}

void SimClock::after(double delay, std::function<void()> task) { schedule(now() + delay, std::move(task)); }

void SimClock::post(std::function<void()> task) { schedule(now(), std::move(task)); }

void SimClock::advance(double seconds) { advanceTo(now() + seconds); }

void SimClock::advanceTo(double end) {
    runUntil(end);
    std::lock_guard lock(mutex_);
    outside_ = std::max(outside_, end);
}

void SimClock::runDue() { runUntil(now()); }

void SimClock::runUntil(double end) {
    for (;;) {
        Entry entry;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty() || queue_.front().due > end) break;
            std::pop_heap(queue_.begin(), queue_.end(), Later{});
            entry = std::move(queue_.back());
            queue_.pop_back();
            now_ = std::max(now_, entry.due);
        }
        entry.run();
    }
    std::lock_guard lock(mutex_);
    now_ = std::max(now_, end);
}

void SimClock::busy(double seconds) {
    std::lock_guard lock(mutex_);
    now_ += seconds;
}

void SimClock::cancelAll() {
    std::vector<Entry> dropped;
    std::vector<std::weak_ptr<SimTimer>> timers;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(queue_);
        timers.swap(timers_);
    }
    for (const auto& weak : timers)
        if (const auto timer = weak.lock()) timer->invalidate();
    // Destroyed outside the lock: what they hold may post again.
}

std::size_t SimClock::pendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace floatmere::sim
