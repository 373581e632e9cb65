#include "platform/macos/macos_clock.hpp"

#import <Foundation/Foundation.h>

namespace floatmere::macos {

namespace {

// The run loop keeps the NSTimer, the NSTimer keeps its block and the block
// keeps this wrapper: a timer whose creator drops the wrapper fires on until
// it is invalidated. The wrapper refers to the NSTimer weakly, so nothing
// cycles and an invalidated timer is freed.
class MacTimer final : public Timer {
public:
    void invalidate() override { [timer_ invalidate]; }
    bool isValid() const override { return timer_.valid; }

    __weak NSTimer* timer_ = nil;
};

}  // namespace

double MacClock::now() const { return [NSDate date].timeIntervalSince1970; }

std::shared_ptr<Timer> MacClock::scheduleRepeating(double interval, std::function<void(Timer&)> block) {
    auto timer = std::make_shared<MacTimer>();
    NSTimer* repeating = [NSTimer timerWithTimeInterval:interval
                                                repeats:YES
                                                  block:^(NSTimer*) {
                                                    block(*timer);
                                                  }];
    // In the common modes: a timer of the default mode alone stops while the
    // status menu is open (AppKit tracks it in another mode), and an opening
    // glide would halt mid-way.
    [NSRunLoop.mainRunLoop addTimer:repeating forMode:NSRunLoopCommonModes];
    timer->timer_ = repeating;
    return timer;
}

void MacClock::after(double delay, std::function<void()> task) {
    const auto nanoseconds = static_cast<int64_t>(delay * NSEC_PER_SEC);
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, nanoseconds), dispatch_get_main_queue(), ^{
      task();
    });
}

void MacClock::post(std::function<void()> task) {
    dispatch_async(dispatch_get_main_queue(), ^{
      task();
    });
}

}  // namespace floatmere::macos
