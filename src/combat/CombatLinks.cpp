/*
 * Keeps one CombatLinks per world, added on the first request.
 */
#include "combat/CombatLinks.h"

#include "platform/core/World.h"

namespace kestrel {

CombatLinks& CombatLinks::Of(World& world) { return world.GetOrAddService<CombatLinks>(); }

}  // namespace kestrel
