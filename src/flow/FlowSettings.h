#pragma once
// The global settings of a given world (each game world owns its copy).
#include "foundation/KestrelConfig.h"
#include "foundation/WorldGlobals.h"

namespace kestrel {

inline KestrelConfig* FlowSettings(World& world) {
    return WorldGlobals::Of(world).config;
}

}  // namespace kestrel
