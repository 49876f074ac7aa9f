/*
 * Reads the settings and the clock from the globals and flow links of the world passed in, so two
 * worlds can differ in both.
 */
#include "lobby/home/LobbyLinks.h"

#include "flow/FlowLinks.h"
#include "foundation/KestrelConfig.h"
#include "foundation/WorldGlobals.h"

#include <chrono>

namespace kestrel {

KestrelConfig* LobbyLinks::Settings(World& world) {
    return WorldGlobals::Of(world).config;
}

std::int64_t LobbyLinks::Now(World& world) {
    const FlowLinks& links = FlowLinks::Of(world);
    // The world's own clock wins when set; otherwise the system time is cut to whole seconds, 10.9
    // becoming 10.
    if (links.wallClockSeconds) return links.wallClockSeconds();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace kestrel
