/*
 * Sets up the game on one world: first the settings copy, the battle parts and the lobby tables,
 * then the server managers, the loading screen and the network manager, and last the scene
 * builders and the sceneLoaded hook. From then on scene loads drive the flow. Loading a scene by
 * name runs its registered builder, and once the battle scene has loaded it is dressed, given its
 * screens and tied to the end of loading.
 */
#include "flow/GameFlow.h"

#include "battle/GameManager.h"
#include "bots/AIContent.h"
#include "flow/BattleSession.h"
#include "flow/FlowBattleScreens.h"
#include "flow/FlowUI.h"
#include "flow/LoadingMgr.h"
#include "flow/LoadingScene.h"
#include "flow/NetworkMgr.h"
#include "flow/OfflineBattleTape.h"
#include "flow/UIButtonBattle.h"
#include "flow/UIGameOver.h"
#include "foundation/Constant.h"
#include "foundation/GameDataMgr.h"
#include "foundation/KestrelConfig.h"
#include "gameserver/GSBoxMgrAPI.h"
#include "gameserver/GSHeroesMgrAPI.h"
#include "gameserver/GSLeaderboardMgrAPI.h"
#include "gameserver/GSPlayerMgrAPI.h"
#include "gameserver/GSProgressionMgrAPI.h"
#include "gameserver/GSShopMgrAPI.h"
#include "gameserver/GameServerMgr.h"
#include "gameserver/UIDataMgr.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIKit.h"
#include "showcase/UIHeroModels.h"

namespace kestrel {

namespace {

template <class T>
T& AddKept(World& world, const char* name) {
    GameObject& object = world.CreateObject(name);
    T& component = object.AddComponent<T>();
    world.scenes().DontDestroyOnLoad(object);
    return component;
}

void WireBattleScene(World& world, Scene& scene, const GameFlowSetup& setup) {
    BattleSession::DressBattleScene(world);
    if (setup.onBattleSceneLoaded) {
        setup.onBattleSceneLoaded(world, scene);
    } else {
        scene.CreateObject("FlowBattleScreens").AddComponent<FlowBattleScreens>();
    }
    // The battle starts from the end of its loading and then hides the loading screen.
    LoadingMgr* loading = LoadingMgr::Of(world);
    if (!loading) return;
    World* w = &world;
    // The battle and the loading screen are looked up when loading completes, not captured now, so
    // neither pointer can go stale in between and a missing one is skipped.
    loading->OnCompleteLoading.Add([w] {
        if (GameManager* battle = w->FindObjectOfType<GameManager>(true)) battle->OnLoadingComplete();
        if (LoadingMgr* mgr = LoadingMgr::Of(*w)) mgr->HideLoading();
    });
}

}  // namespace

void GameFlow::Install(World& world, const GameFlowSetup& setup) {
    KestrelConfig settings = setup.content->settings;
    if (setup.startPhase > 0) settings.SECOND_TIME_START_PHASE = setup.startPhase;
    // The setup can only switch this on: passTutorial false keeps whatever the content says.
    settings.PASS_TUTORIAL = settings.PASS_TUTORIAL || setup.passTutorial;
    settings.CONTROL_START_GAME = false;
    KestrelConfig::EnableCopy(world, settings);

    BattleSession::Install(world, *setup.content, setup.pilot);
    world.AddSystem<OfflineBattleTape>(setup.pilot).contentDir = setup.contentDir;
    // The result screens' hero models.
    UIGameOver::SetHeroModels(world, UIHeroModels::RegisterTemplates(setup.content->heroTemplates.heroes));

    GameObject& mirrorObject = world.CreateObject("UIDataMgr");
    // Inactive while the component is added and filled, so it becomes active only with its tables
    // loaded and already kept across scene loads.
    mirrorObject.SetActive(false);
    UIDataMgr& mirror = mirrorObject.AddComponent<UIDataMgr>();
    mirror.LoadContent(setup.contentDir);
    world.scenes().DontDestroyOnLoad(mirrorObject);
    mirrorObject.SetActive(true);

    AddKept<GSPlayerMgrAPI>(world, "GSPlayerMgrAPI");
    AddKept<GSHeroesMgrAPI>(world, "GSHeroesMgrAPI");
    AddKept<GSBoxMgrAPI>(world, "GSBoxMgrAPI");
    AddKept<GSProgressionMgrAPI>(world, "GSProgressionMgrAPI");
    AddKept<GSShopMgrAPI>(world, "GSShopMgrAPI");
    AddKept<GSLeaderboardMgrAPI>(world, "GSLeaderboardMgrAPI");
    LoadingMgr::Build(world, settings.VERSION);

    GameObject& networkObject = world.CreateObject("NetworkMgr");
    // Inactive for the same reason: the hook below must be in place before the component goes
    // live.
    networkObject.SetActive(false);
    NetworkMgr& network = networkObject.AddComponent<NetworkMgr>();
    World* w = &world;
    // The server's bot tunings reach this world's bots.
    network.objGameServerMgr = [w](GameServerMgr& session) {
        session.applyAIConfigs = [w](const std::vector<GSAIConfig>& configs) {
            // Looked up on each delivery; with no GameDataMgr in its slot the tunings are dropped.
            if (auto* data = static_cast<GameDataMgr*>(w->SingletonSlot(typeid(GameDataMgr)).get()))
                AIContent::ApplyServer(*data, configs);
        };
    };
    world.scenes().DontDestroyOnLoad(networkObject);
    networkObject.SetActive(true);

    SceneManager& scenes = world.scenes();
    scenes.RegisterScene(Constant::SCENE_LOADING, [](Scene& scene) { LoadingScene::BuildScene(scene); });
    // Copied, because `setup` is the caller's and the builders run at later scene loads.
    auto menu = setup.buildMenu;
    auto buildMenu = [w, menu](Scene& scene) {
        if (menu)
            menu(*w, scene);
        else
            BuildDefaultMenu(*w, scene);
    };
    scenes.RegisterScene(Constant::SCENE_MENU, buildMenu);
    scenes.RegisterScene(Constant::SCENE_MENU_TUTORIAL, buildMenu);
    scenes.RegisterScene(Constant::SCENE_EMPTY, [](Scene&) {});
    auto hooks = std::make_shared<GameFlowSetup>(setup);
    // The hook lives on with the world but uses only the callbacks, so its copy lets go of the
    // battle content instead of keeping it in memory.
    hooks->content.reset();
    scenes.sceneLoaded.Add([w, hooks](Scene& scene, LoadSceneMode) {
        if (scene.name() == Constant::SCENE_GAME) WireBattleScene(*w, scene, *hooks);
        if (scene.name() == Constant::SCENE_EMPTY && hooks->onEmptySceneLoaded)
            hooks->onEmptySceneLoaded(*w, scene);
    });
}

void GameFlow::BuildDefaultMenu(World& world, Scene&) {
    RectTransform& root = flowui::Canvas(world, kDefaultMenuCanvas, 10);
    UIKit::Stretch(root, "Background")
        .gameObject()
        .AddComponent<Image>()
        .SetColor(Color{0.10f, 0.16f, 0.26f, 1});
    RectTransform& holder = root.CreateChild("BattleArea");
    // Anchor and pivot both sit in the lower right corner, so the area spans 60 to 360 units from
    // the right edge and 60 to 170 units above the bottom.
    holder.SetAnchors({1, 0}, {1, 0});
    holder.SetPivot({1, 0});
    holder.SetAnchoredPosition({-60, 60});
    holder.SetSizeDelta({300, 110});
    UIButtonBattle::Build(holder);
}

void GameFlow::Quit(World& world) {
    if (NetworkMgr* network = NetworkMgr::Of(world)) network->LeaveGame();
}

}  // namespace kestrel
