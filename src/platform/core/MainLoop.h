#pragma once
// The one main loop: asks the clock for each frame and steps the world with it.
#include "platform/core/Clock.h"
#include "platform/core/HeadlessClock.h"
#include "platform/core/RealClock.h"

#include <cstdint>
#include <functional>

namespace kestrel {

class World;

class MainLoop {
public:
    // Steps until keepRunning() (asked before every frame) returns false; returns the frames run.
    static std::uint64_t Run(World& world, Clock& clock, const std::function<bool()>& keepRunning);
};

}  // namespace kestrel
