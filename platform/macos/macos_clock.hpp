#pragma once
// Time, timers and the main queue: NSDate, NSTimer on the main run loop in
// the common modes, and the main dispatch queue (which the main run loop
// serves in the common modes too).
#include "app/core/platform.hpp"

namespace floatmere::macos {

class MacClock final : public Clock {
public:
    double now() const override;
    std::shared_ptr<Timer> scheduleRepeating(double interval, std::function<void(Timer&)> block) override;
    void after(double delay, std::function<void()> task) override;
    void post(std::function<void()> task) override;
};

}  // namespace floatmere::macos
