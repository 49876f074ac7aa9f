#include "foundation/WorldGlobals.h"

#include "foundation/KestrelConfig.h"

namespace kestrel {

WorldGlobals::WorldGlobals() = default;
WorldGlobals::~WorldGlobals() = default;

WorldGlobals& WorldGlobals::Current() {
    if (World* world = World::Current()) return Of(*world);
    return Process();
}

WorldGlobals& WorldGlobals::Of(World& world) {
    return world.GetOrAddService<WorldGlobals>();
}

WorldGlobals& WorldGlobals::Process() {
    static WorldGlobals globals;
    return globals;
}

}  // namespace kestrel
