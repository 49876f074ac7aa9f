#pragma once
// The whole game on one long-lived World: the managers kept across scene loads and the
// scenes of the player's path ("LoadingScene", "MenuScene", "GameScene", "EmptyScene"). The
// window and the headless program install the same flow; the window adds its drawing through
// the hooks.
//
//   GameFlow::Install(world, setup);      // realtime, backend and settings systems already added
//   world.scenes().LoadScene("LoadingScene");
//   ... step the world ...
//   GameFlow::Quit(world);                // leaves the battle room, then step once more
#include "flow/BattleContent.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace kestrel {

class Scene;
class World;

struct GameFlowSetup {
    std::shared_ptr<const BattleContent> content;
    std::filesystem::path contentDir;  // the lobby tables (UIDataMgr::LoadContent)
    float startPhase = 0;              // seconds before the bots come; 0 keeps the content's
    bool pilot = false;                // the local hero fights by itself
    // The device behaves as if it had passed the tutorial (programs without the first run).
    bool passTutorial = true;
    // Builds the lobby into the new "MenuScene" (the active scene); it must place the battle
    // button (UIButtonBattle::Build). Unset: a bare lobby with the battle button only.
    std::function<void(World&, Scene&)> buildMenu;
    // After "GameScene" has loaded (the window builds its battle screens and sends the result
    // screens to UIGameOver). Unset: FlowBattleScreens.
    std::function<void(World&, Scene&)> onBattleSceneLoaded;
    std::function<void(World&, Scene&)> onEmptySceneLoaded;
};

class GameFlow {
public:
    static constexpr const char* kDefaultMenuCanvas = "UIMenu";

    static void Install(World& world, const GameFlowSetup& setup);
    // The bare lobby: a canvas with the battle button in its lower right corner.
    static void BuildDefaultMenu(World& world, Scene& scene);
    // Says goodbye to the battle room (if any); step the world once afterwards so it goes out.
    static void Quit(World& world);
};

}  // namespace kestrel
