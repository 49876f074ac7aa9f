#pragma once
// Fixed frame time and no waiting: runs are deterministic and as fast as the machine allows.
#include "platform/core/Clock.h"

#include <cstdint>

namespace kestrel {

class HeadlessClock : public Clock {
public:
    explicit HeadlessClock(float frameSeconds = 1.0f / 60.0f);
    float NextFrame() override;
    float frameSeconds() const { return frameSeconds_; }
    std::uint64_t frames() const { return frames_; }

private:
    float frameSeconds_;
    std::uint64_t frames_ = 0;
};

}  // namespace kestrel
