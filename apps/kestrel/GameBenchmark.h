#pragma once
// Frames per second of the window with the whole battle in view: once every hero is on the map
// and the battle runs, the heroes are gathered in a ring around the local one and their brains
// stop (so they stay there, alive), then frames are stepped and drawn as fast as the renderer
// allows. Prints one JSON line with the figures.
#include <string>

namespace kestrel {

class FrameRenderer;
class KestrelGame;

class GameBenchmark {
public:
    static constexpr float kRingRadius = 5.5f;

    // `screenshot`: where to write the last frame (none when empty).
    static int Run(KestrelGame& game, FrameRenderer& frame, double seconds, bool software,
                   const std::string& screenshot = {});
};

}  // namespace kestrel
