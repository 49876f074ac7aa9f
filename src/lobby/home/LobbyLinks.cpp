#include "lobby/home/LobbyLinks.h"

#include "foundation/KestrelConfig.h"
#include "foundation/WorldGlobals.h"

namespace kestrel {

KestrelConfig* LobbyLinks::Settings(World& world) {
    return WorldGlobals::Of(world).config;
}

}  // namespace kestrel
