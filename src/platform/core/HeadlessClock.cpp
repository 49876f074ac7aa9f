/*
 * Returns one constant frame time per call and counts the calls.
 */
#include "platform/core/HeadlessClock.h"

#include <cmath>
#include <stdexcept>

namespace kestrel {

HeadlessClock::HeadlessClock(float frameSeconds) : frameSeconds_(frameSeconds) {
    // Zero, negatives, NaN and infinity all throw, so NextFrame returns a finite positive step.
    if (!(frameSeconds > 0) || !std::isfinite(frameSeconds)) {
        throw std::invalid_argument("HeadlessClock needs a positive frame time");
    }
}

float HeadlessClock::NextFrame() {
    ++frames_;
    return frameSeconds_;
}

}  // namespace kestrel
