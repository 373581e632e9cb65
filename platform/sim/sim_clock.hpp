#pragma once
// Virtual time and the main run loop of the simulated desktop. Time stands
// still until someone advances it; everything due by then runs in order of
// its due time (ties in the order scheduled) with the clock reading that time.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/core/platform.hpp"

namespace floatmere::sim {

// 2025-03-14T09:26:53Z
inline constexpr double kDefaultStartTime = 1741944413.0;

class SimClock final : public Clock {
public:
    explicit SimClock(double start = kDefaultStartTime) : now_(start) {}

    double now() const override;
    // The time outside the main thread: where the last advance ended. While
    // a task keeps the main thread past it, now() runs ahead of it, and what
    // the user does at this time waits until the main thread is free.
    double outsideNow() const;
    std::shared_ptr<Timer> scheduleRepeating(double interval, std::function<void(Timer&)> block) override;
    void after(double delay, std::function<void()> task) override;
    void post(std::function<void()> task) override;

    // Sets the clock before anything has run.
    void setNow(double t);
    // Runs everything due up to now + seconds, then leaves the clock there.
    void advance(double seconds);
    // Runs everything due up to `time`, then leaves the clock there, or where
    // it is when that is later.
    void advanceTo(double time);
    // Runs everything due at the current time; the time outside the main
    // thread stays where it is.
    void runDue();
    // Drops everything still waiting and stops every timer: the process that
    // scheduled them has ended.
    void cancelAll();
    // Entries still waiting (timers included).
    std::size_t pendingCount() const;
    // Called by a running task: the task keeps the main thread for this long.
    // The clock moves on without running anything, so whatever falls due
    // meanwhile runs late, and a repeating timer skips the firings it missed.
    void busy(double seconds);

private:
    struct Entry {
        double due;
        std::uint64_t sequence;
        std::function<void()> run;
    };
    class SimTimer;

    void schedule(double due, std::function<void()> run);
    void runUntil(double end);
    void armTimer(const std::shared_ptr<SimTimer>& timer, double due);

    mutable std::mutex mutex_;  // post() may come from another thread
    double now_;
    double outside_ = now_;
    std::uint64_t sequence_ = 0;
    std::vector<Entry> queue_;                     // heap ordered by (due, sequence)
    std::vector<std::weak_ptr<SimTimer>> timers_;  // every timer made, to stop them all
};

}  // namespace floatmere::sim
