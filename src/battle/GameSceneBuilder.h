#pragma once
// Builds the battle scene "GameScene": the static city block of a GameSceneMap (border
// walls, buildings, houses with doors and roofs, bushes, start points, item lands) and the
// battle's conductor and spawner.
#include "battle/GameSceneMap.h"

#include <string>

namespace kestrel {

class Scene;
class SceneManager;

class GameSceneBuilder {
public:
    static constexpr const char* kSceneName = "GameScene";
    static constexpr float kWallThickness = 2.0f;
    static constexpr float kHouseWallThickness = 0.5f;

    // The map only (tests, tools).
    static void BuildMap(Scene& scene, const GameSceneMap& map);
    // The map plus the conductor objects ("HeroesSpawner", "GameManager").
    static void BuildBattle(Scene& scene, const GameSceneMap& map);
    // Registers "GameScene" with this map.
    static void Register(SceneManager& scenes, GameSceneMap map);
};

}  // namespace kestrel
