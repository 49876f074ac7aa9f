#pragma once
// The first run in a game process: the tutorial lobby ("MenuSceneTutorial"), the hero training
// ("GameSceneTutorial") and the lobby hints. Installed after GameFlow::Install.
#include "flow/BattleContent.h"

#include <functional>
#include <memory>

namespace kestrel {

class Scene;
class World;

struct TutorialSetup {
    std::shared_ptr<const BattleContent> content;  // the training is played on its map
    // Called after "GameSceneTutorial" loaded (window: the battle's screens and camera).
    std::function<void(World&, Scene&)> onTrainingSceneLoaded;
};

class Tutorial {
public:
    static void Install(World& world, const TutorialSetup& setup);
};

}  // namespace kestrel
