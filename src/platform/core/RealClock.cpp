#include "platform/core/RealClock.h"

#include <algorithm>
#include <thread>

namespace kestrel {

RealClock::RealClock(int targetFps, float maxFrameSeconds)
    : targetFps_(targetFps), maxFrameSeconds_(maxFrameSeconds) {}

float RealClock::NextFrame() {
    auto now = SteadyClock::now();
    if (!started_) {
        started_ = true;
        last_ = next_ = now;
        return targetFps_ > 0 ? 1.0f / float(targetFps_) : 0.0f;
    }
    if (targetFps_ > 0) {
        auto period = std::chrono::duration_cast<SteadyClock::duration>(
            std::chrono::duration<double>(1.0 / targetFps_));
        next_ += period;
        // Behind by more than a frame: start a new schedule instead of rushing to catch up.
        if (next_ + period < now) next_ = now;
        std::this_thread::sleep_until(next_);
        now = SteadyClock::now();
    }
    float dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    return std::clamp(dt, 0.0f, maxFrameSeconds_);
}

}  // namespace kestrel
