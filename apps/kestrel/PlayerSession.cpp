/*
 * Opens and drives a game process that keeps one world through all its scenes. `Open` loads the
 * content, installs hooks that dress the battle and training scenes when they load, opens the
 * process, and then adds sound, screen size, dialogs and hero health bars to its world. `Start`
 * loads the first scene, and `Step` advances the world from there. The hooks travel inside the
 * options, so they have to be set before the options are handed to the process.
 */
#include "PlayerSession.h"

#include "battle/GameSceneMap.h"
#include "character/HeroTemplateConfigs.h"
#include "combat/CombatLinks.h"
#include "flow/LoadingMgr.h"
#include "flow/UIGameOver.h"
#include "foundation/Constant.h"
#include "lobby/boxes/BoxesLobby.h"
#include "lobby/heroes/HeroScreens.h"
#include "lobby/home/LobbyMenu.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/ui/UISystem.h"
#include "presentation/BattleScreens.h"
#include "presentation/CameraFollow.h"
#include "presentation/DesktopInput.h"
#include "presentation/InputManager.h"
#include "presentation/PlayerGUI.h"
#include "presentation/UIGameMgr.h"
#include "services/AudioManager.h"
#include "tutorial/CameraFollowTutorial.h"

namespace kestrel {

namespace {

// The battle's screens; the flow's result screen in place of the offline result panel.
void DressBattle(World& world, glm::vec2 mapSize) {
    BattleScreens& screens = BattleScreens::Build(world, mapSize);
    if (UIGameMgr* gameMgr = screens.ui.gameMgr.get()) {
        // The handlers outlive this function, so they capture the world's pointer by value, not
        // the local reference.
        World* w = &world;
        gameMgr->showGameOver = [w](int rank, IBattleCharacter* killer) {
            UIGameOver::ShowDefeat(*w, rank, killer);
        };
        gameMgr->showGameWin = [w](HeroType hero) { UIGameOver::ShowVictory(*w, hero); };
    }
    world.CreateObject("InputManager").AddComponent<InputManager>();
}

// The hero training's screens: the battle's, without a result screen (the training ends with
// its own end screen and starts again when the hero falls).
void DressTraining(World& world, glm::vec2 mapSize) {
    BattleScreens& screens = BattleScreens::Build(world, mapSize);
    if (UIGameMgr* gameMgr = screens.ui.gameMgr.get()) {
        // Empty handlers, so a fall or a win in training opens no result screen.
        gameMgr->showGameOver = [](int, IBattleCharacter*) {};
        gameMgr->showGameWin = [](HeroType) {};
    }
    world.CreateObject("InputManager").AddComponent<InputManager>();
    // The training has its own camera in place of the battle's.
    if (CameraFollow* battleCamera = screens.ui.camera.get()) {
        // Fetched before the old component is destroyed, since it is reached through it. The
        // object itself stays and receives the training camera.
        GameObject& cameraObject = battleCamera->gameObject();
        battleCamera->SetEnabled(false);
        ::kestrel::Destroy(*battleCamera);
        // A checked reference, because loading may complete after the camera is gone; the callback
        // then does nothing.
        Ref<CameraFollowTutorial> own(&cameraObject.AddComponent<CameraFollowTutorial>());
        if (LoadingMgr* loading = LoadingMgr::Of(world))
            loading->OnCompleteLoading.Add([own] {
                if (own) own->Zoom();
            });
    }
}

}  // namespace

// Fails in two ways, both returning null: unreadable content is reported here with `kContent`, and
// anything later by `GameProcess::Open`, which receives the same `error` and `code`. The world is
// touched only after both have succeeded.
std::unique_ptr<PlayerSession> PlayerSession::Open(PlayerSessionOptions options,
                                                   std::shared_ptr<IAudioDevice> audio, glm::ivec2 screenSize,
                                                   std::string& error, int& code) {
    HeroTemplateConfigs heroes;
    glm::vec2 mapSize(0.0f);  // the minimap shows the whole battle map
    try {
        heroes = HeroTemplateConfigs::Load(options.process.contentDir);
        const GameSceneMap map = GameSceneMap::Load(options.process.contentDir);
        mapSize = {map.width, map.depth};
    } catch (const std::exception& e) {
        error = std::string("content: ") + e.what();
        code = GameProcess::kContent;
        return nullptr;
    }
    options.process.flow.buildMenu = LobbyMenu::Builder(heroes.heroes, [](LobbyOptions& lobby) {
        // The lobby's screens beyond the home screen.
        BoxesLobby::Configure(lobby);
        HeroScreens::Configure(lobby);
    });
    // `mapSize` is captured by value because the hook runs on scene loads long after this function
    // has returned.
    options.process.flow.onBattleSceneLoaded = [mapSize](World& world, Scene&) {
        DressBattle(world, mapSize);
    };
    options.process.onTrainingSceneLoaded = [mapSize](World& world, Scene&) {
        DressTraining(world, mapSize);
    };

    // The constructor is private, which rules out `std::make_unique`.
    std::unique_ptr<PlayerSession> session(new PlayerSession());
    session->process_ = GameProcess::Open(std::move(options.process), error, code);
    // `world()` goes through `process_`, so this check must stay ahead of the first use of the
    // world.
    if (!session->process_) return nullptr;
    World& world = session->world();
    // Added before the audio manager object is created below, so the sound system is already there
    // for it.
    world.AddSystem<AudioSystem>(std::move(audio));
    UISystem::Of(world).SetScreenSize(screenSize);
    // The flow's dialogs are the lobby's from the first sign-in on.
    LobbyMenu::UseLobbyDialogs(world);
    // The heroes' battle builders are registered now; the window's heroes carry a health bar.
    for (const HeroTemplateConfig& hero : heroes.heroes) PlayerGUI::AddToHeroTemplate(hero.TemplateName());

    GameObject& audioObject = world.CreateObject("AudioManager");
    audioObject.AddComponent<AudioManager>();
    // Scene changes would otherwise remove the manager, and the clip lookup below would return
    // null from then on.
    world.scenes().DontDestroyOnLoad(audioObject);
    World* w = &world;
    // Looks the manager up at each request instead of keeping a pointer to it, and yields no clip
    // when there is none.
    CombatLinks::Of(world).getClip = [w](AudioType type) -> std::shared_ptr<const AudioClip> {
        auto* manager = w->FindObjectOfType<AudioManager>(true);
        return manager ? manager->GetAudioClip(type) : nullptr;
    };
    return session;
}

PlayerSession::~PlayerSession() = default;

World& PlayerSession::world() {
    return process_->world();
}

// Separate from `Open`, so the caller can finish its own setup before the first scene begins to
// load.
void PlayerSession::Start() {
    world().scenes().LoadScene(Constant::SCENE_LOADING);
}

void PlayerSession::Step(float frameSeconds) {
    world().Step(frameSeconds);
}

// Needs no stored copy of the size, since the same world and UI serve the whole session.
void PlayerSession::SetScreenSize(glm::ivec2 size) {
    UISystem::Of(world()).SetScreenSize(size);
}

// Searches afresh on each call, because the screens are rebuilt with every battle or training
// scene. It uses `process_` directly since `world()` isn't a const method.
DesktopInput* PlayerSession::desktop() const {
    auto* screens = process_->world().FindObjectOfType<BattleScreens>(true);
    return screens ? screens->desktop.get() : nullptr;
}

}  // namespace kestrel
