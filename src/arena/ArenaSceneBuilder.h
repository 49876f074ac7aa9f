#pragma once
// Dresses the battle scene of a GameSceneMap with the arena: looks for buildings, houses
// and bushes, fading buildings, roofs hidden by doors, bushes that hide characters, the
// zone (scaled so that its starting range covers the map wherever its centre falls) and
// the item spawner; the bots' path grid is built when the conductor completes loading.
#include "battle/GameSceneMap.h"

#include <string>

namespace kestrel {

class Scene;
class SceneManager;

class ArenaSceneBuilder {
public:
    // Scale of the zone object: its starting sphere (radius 20, more for far centres)
    // reaches every corner of the map from any centre in the random square.
    static float ZoneScaleFor(const GameSceneMap& map, float centreRange, float maxScale = 20.0f);

    // Adds the arena to a scene the conductor's builder made from `map`.
    static void Decorate(Scene& scene, const GameSceneMap& map);
    // "GameScene": the conductor's battle scene plus the arena.
    static void Register(SceneManager& scenes, GameSceneMap map);
};

}  // namespace kestrel
