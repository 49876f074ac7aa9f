#pragma once
// Frame clock of one World. The World writes every field at the start of each frame;
// game code may set timeScale, fixedDeltaTime and maximumPhysicsSteps.
#include <cstdint>

namespace kestrel {

struct Time {
    float time = 0;       // scaled seconds since the world started (frame time)
    float deltaTime = 0;  // scaled seconds of this frame; fixedDeltaTime inside a physics step
    float unscaledTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;  // physics step length
    float fixedTime = 0;           // scaled time of the latest physics step
    float timeScale = 1;           // 0 pauses scaled time, physics steps and WaitSeconds
    std::uint64_t frameCount = 0;  // frames started so far (1 during the first Step)
    // Physics steps allowed in one frame; the rest of a long frame is dropped so a slow
    // frame cannot make the next one slower still.
    int maximumPhysicsSteps = 8;
    bool inFixedTimeStep = false;
    // Double-precision copies used by timers so long runs keep their precision.
    double timeAsDouble = 0;
    double unscaledTimeAsDouble = 0;
};

}  // namespace kestrel
