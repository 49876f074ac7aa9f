/*
 * Hooks the first run into a world by registering callbacks; apart from storing the content,
 * nothing is built or loaded at install time. Two scenes get builders, and one sceneLoaded handler
 * does what must wait for a loaded scene: in the real lobby it gives back the settings noted at
 * install and brings the hints, in the training it dresses the battle and arranges its start after
 * loading. Install must therefore run before the tutorial changes those settings.
 */
#include "tutorial/Tutorial.h"

#include "arena/ArenaPathGrid.h"
#include "arena/ArenaSceneBuilder.h"
#include "arena/SpawnItemOnMap.h"
#include "battle/GameManager.h"
#include "battle/GameSceneBuilder.h"
#include "flow/BattleSession.h"
#include "flow/LoadingMgr.h"
#include "foundation/Constant.h"
#include "foundation/KestrelConfig.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "tutorial/GameSceneTutorial.h"
#include "tutorial/LobbyHints.h"
#include "tutorial/TutorialContent.h"
#include "tutorial/UITutorial.h"

namespace kestrel {

namespace {
// What the tutorial changes in the run-time settings, as the game had it.
struct BattleDefaults {
    GameMode mode = GameMode::BATTLE_ONLINE;
    float startPhase = 30;
    SpawnMode spawn = SpawnMode::RandomPoint;
};
}  // namespace

void Tutorial::Install(World& world, const TutorialSetup& setup) {
    // Shared so that the handler added below still has the values after Install returns. A world
    // without KestrelConfig leaves the struct's initial values, such as a start phase of 30.
    auto defaults = std::make_shared<BattleDefaults>();
    if (KestrelConfig* settings = KestrelConfig::Of(world)) {
        defaults->mode = settings->GAME_MODE;
        defaults->startPhase = settings->SECOND_TIME_START_PHASE;
        defaults->spawn = settings->heroSpawnMode;
    }
    if (setup.content) {
        try {
            TutorialContent::Set(world, TutorialContent::Load(setup.content->dir));
        } catch (const std::exception& e) {
            // Load threw before Set could run, so a faulty file stores nothing and the install
            // goes on.
            Log::Error("{0}", e.what());  // every hero is offered then
        }
    }
    World* w = &world;
    SceneManager& scenes = world.scenes();
    scenes.RegisterScene(Constant::SCENE_MENU_TUTORIAL, [w](Scene& scene) { UITutorial::Build(*w, scene); });
    // Without battle content there is no map to train on: the tutorial lobby stays registered but
    // the training scene is not.
    if (setup.content) {
        GameSceneMap map = setup.content->map;
        scenes.RegisterScene(Constant::SCENE_GAME_TUTORIAL, [w, map](Scene& scene) {
            GameSceneBuilder::BuildBattle(scene, map);
            ArenaSceneBuilder::Decorate(scene, map);
            // The training lays out its own three items, not the battle's.
            for (GameObject* root : scene.GetRootGameObjects())
                if (root->GetComponent<SpawnItemOnMap>()) ::kestrel::Destroy(*root);
            ArenaPathGrid::BuildWhenLoaded(scene);
            GameSceneTutorial::Build(*w, scene);
        });
    }
    auto onTraining = setup.onTrainingSceneLoaded;
    scenes.sceneLoaded.Add([w, onTraining, defaults](Scene& scene, LoadSceneMode) {
        if (scene.name() == Constant::SCENE_MENU) {
            // The real lobby: its battles are the game's own again, whatever the tutorial set.
            if (KestrelConfig* settings = KestrelConfig::Of(*w)) {
                settings->GAME_MODE = defaults->mode;
                settings->SECOND_TIME_START_PHASE = defaults->startPhase;
                settings->heroSpawnMode = defaults->spawn;
            }
            LobbyHints::BuildIfNeeded(*w);
            return;
        }
        if (scene.name() != Constant::SCENE_GAME_TUTORIAL) return;
        BattleSession::DressBattleScene(*w);
        if (onTraining) onTraining(*w, scene);
        LoadingMgr* loading = LoadingMgr::Of(*w);
        if (!loading) return;
        // The battle is looked up when loading ends, not captured now, and is told before the
        // loading screen is hidden.
        loading->OnCompleteLoading.Add([w] {
            if (GameManager* battle = w->FindObjectOfType<GameManager>(true)) battle->OnLoadingComplete();
            if (LoadingMgr* mgr = LoadingMgr::Of(*w)) mgr->HideLoading();
        });
    });
}

}  // namespace kestrel
