/*
 * Drives the world frame by frame, passing each time step from the clock to World::Step until the
 * condition turns false.
 */
#include "platform/core/MainLoop.h"

#include "platform/base/Log.h"
#include "platform/core/World.h"

namespace kestrel {

std::uint64_t MainLoop::Run(World& world, Clock& clock, const std::function<bool()>& keepRunning) {
    // Calling an empty std::function would throw.
    if (!keepRunning) {
        Log::Error("MainLoop::Run needs a keep-running condition");
        return 0;
    }
    std::uint64_t frames = 0;
    while (keepRunning()) {
        world.Step(clock.NextFrame());
        ++frames;
    }
    return frames;
}

}  // namespace kestrel
