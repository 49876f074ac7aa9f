/*
 * Fetches or creates a world's globals, and defines the destructor where KestrelConfig is
 * complete, as its unique_ptr requires.
 */
#include "foundation/WorldGlobals.h"

#include "foundation/KestrelConfig.h"

namespace kestrel {

WorldGlobals::WorldGlobals() = default;
WorldGlobals::~WorldGlobals() = default;

WorldGlobals& WorldGlobals::Of(World& world) {
    return world.GetOrAddService<WorldGlobals>();
}

}  // namespace kestrel
