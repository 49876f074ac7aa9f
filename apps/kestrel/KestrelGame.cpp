/*
 * Runs offline battles one after another, building a new world and session for each and dropping
 * the old pair first. `StartBattle` creates the world and its systems, then the session, then
 * calls `Wire` to attach sound, input and screens before the battle room is entered. The result
 * panel's buttons only set flags: `Step` acts on the restart flag, while the quit flag is left for
 * the owner to read. `StartBattle` has to run before `Step`, `world` or `session`, which use the
 * pointers unchecked.
 */
#include "KestrelGame.h"

#include "battle/GameSceneBuilder.h"
#include "combat/CombatLinks.h"
#include "flow/BattleSession.h"
#include "platform/audio/AudioSystem.h"
#include "platform/base/Log.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/realtime/RealtimeSystem.h"
#include "platform/ui/UISystem.h"
#include "presentation/BattleResultPanel.h"
#include "presentation/BattleScreens.h"
#include "presentation/DesktopInput.h"
#include "presentation/InputManager.h"
#include "presentation/PlayerGUI.h"
#include "services/AudioManager.h"

#include <stdexcept>

namespace kestrel {

KestrelGame::KestrelGame(std::shared_ptr<const BattleContent> content, GameOptions options,
                         std::shared_ptr<IAudioDevice> audio, glm::ivec2 screenSize)
    : content_(std::move(content)),
      options_(std::move(options)),
      audio_(std::move(audio)),
      screen_(screenSize) {}

KestrelGame::~KestrelGame() {
    session_.reset();  // it holds the world
    world_.reset();
}

// Counts from the first battle: with an option seed of 10, battles 1, 2 and 3 get 10, 11 and 12.
// Before any battle it returns 10 as well.
std::uint64_t KestrelGame::seed() const {
    return options_.seed + static_cast<std::uint64_t>(battles_ > 0 ? battles_ - 1 : 0);
}

void KestrelGame::StartBattle() {
    session_.reset();
    world_.reset();
    // Must come before `seed()` is read below, or the second battle would repeat the first one's
    // seed.
    ++battles_;
    restart_ = false;

    world_ = std::make_unique<World>();
    World& world = *world_;
    world.AddSystem<RealtimeSystem>();
    // Before any sound source exists, so every source finds its system.
    world.AddSystem<AudioSystem>(audio_);
    world.AddService<SettingsStore>();
    UISystem::Of(world).SetScreenSize(screen_);

    BattleOptions battle;
    battle.seed = seed();
    battle.bots = options_.bots;
    battle.hero = options_.hero;
    battle.startPhase = options_.startPhase;
    battle.pilot = options_.autopilot;
    battle.maxBattleSeconds = 1e9f;  // a person decides when to stop
    // Replaces the whole struct, including the seed and time limit set above, so `seed()` doesn't
    // describe such a battle.
    if (options_.exact) battle = *options_.exact;
    session_ = std::make_unique<BattleSession>(world, content_, battle, 0);
    // After the session's constructor, which registers the builders that `Wire` extends, and
    // before entering the room, so the scene listener is in place when the battle scene loads.
    Wire();
    if (!session_->EnterOffline()) throw std::runtime_error("cannot start an offline battle room");
    Log::Info("Battle {0}: seed {1}, {2} against {3} bots", battles_, battle.seed, ToString(session_->hero()),
              battle.bots);
}

void KestrelGame::Wire() {
    World& world = *world_;
    // The session registers the heroes' battle builders; the window's heroes carry a health bar too.
    for (const HeroTemplateConfig& hero : content_->heroTemplates.heroes)
        PlayerGUI::AddToHeroTemplate(hero.TemplateName());

    GameObject& audio = world.CreateObject("AudioManager");
    audio.AddComponent<AudioManager>();
    world.scenes().DontDestroyOnLoad(audio);
    GameObject& input = world.CreateObject("InputManager");
    input.AddComponent<InputManager>();

    // The callbacks below are stored inside this world and hold it by plain pointer, so they must
    // not be copied anywhere that outlives it.
    World* w = &world;
    CombatLinks::Of(world).getClip = [w](AudioType type) -> std::shared_ptr<const AudioClip> {
        auto* manager = w->FindObjectOfType<AudioManager>(true);
        return manager ? manager->GetAudioClip(type) : nullptr;
    };

    world.scenes().sceneLoaded.Add([this, w](Scene& scene, LoadSceneMode) {
        if (scene.name() != GameSceneBuilder::kSceneName) return;
        BattleScreens& screens = BattleScreens::Build(*w, {content_->map.width, content_->map.depth});
        if (BattleResultPanel* panel = screens.result.get()) {
            panel->OnPlayAgain.Add([this] { restart_ = true; });
            panel->OnQuit.Add([this] { quit_ = true; });
        }
    });
}

void KestrelGame::Step(float frameSeconds) {
    // Restarting here, rather than in the button's callback, keeps the world from being destroyed
    // while its own code is still running.
    if (restart_) StartBattle();
    world_->Step(frameSeconds);
    session_->AfterFrame();
}

void KestrelGame::SetScreenSize(glm::ivec2 size) {
    // Kept even without a world, because each new battle's UI takes its size from here.
    screen_ = size;
    if (world_) UISystem::Of(*world_).SetScreenSize(size);
}

BattleScreens* KestrelGame::screens() const {
    return world_ ? world_->FindObjectOfType<BattleScreens>(true) : nullptr;
}

DesktopInput* KestrelGame::desktop() const {
    BattleScreens* s = screens();
    return s ? s->desktop.get() : nullptr;
}

bool KestrelGame::PlayAgain() {
    BattleScreens* s = screens();
    BattleResultPanel* panel = s ? s->result.get() : nullptr;
    return panel && panel->PlayAgain();
}

}  // namespace kestrel
