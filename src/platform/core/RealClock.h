#pragma once
// Wall-clock frames for the windowed game: sleeps to hold the target frame rate and returns
// the measured frame time, clamped to maxFrameSeconds so a stall (debugger, window drag)
// does not arrive as one huge frame.
#include "platform/core/Clock.h"

#include <chrono>

namespace kestrel {

class RealClock : public Clock {
public:
    explicit RealClock(int targetFps = 60, float maxFrameSeconds = 0.25f);
    float NextFrame() override;
    // 0 or less: no waiting (as fast as possible).
    void SetTargetFps(int fps) { targetFps_ = fps; }
    int targetFps() const { return targetFps_; }

private:
    using SteadyClock = std::chrono::steady_clock;
    int targetFps_;
    float maxFrameSeconds_;
    SteadyClock::time_point last_;
    SteadyClock::time_point next_;
    bool started_ = false;
};

}  // namespace kestrel
