/*
 * Looks up the world's single CharacterLinks, creating it on first request.
 */
#include "character/CharacterLinks.h"

#include "platform/core/World.h"

namespace kestrel {

CharacterLinks& CharacterLinks::Of(World& world) { return world.GetOrAddService<CharacterLinks>(); }

}  // namespace kestrel
