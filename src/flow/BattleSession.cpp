/*
 * Sets up one client of a headless battle in a World and brings it into the arena. The constructor
 * seeds the random numbers, installs settings, content tables, pools and bots, and attaches the
 * recorder; EnterOffline then opens an offline room and calls LoadBattle, which loads the scene
 * and connects its hooks. After that the caller steps the World and calls AfterFrame, which lets
 * the recorder poll. The World is shared by all these steps and must outlive the session, whose
 * destructor still uses it.
 */
#include "flow/BattleSession.h"

#include "character/PlayerMischief.h"

#include "arena/ArenaSceneBuilder.h"
#include "arena/ItemOnMap.h"
#include "arena/SpawnItemOnMap.h"
#include "battle/GameManager.h"
#include "battle/GameSceneBuilder.h"
#include "battle/HeroesSpawner.h"
#include "battle/NetCustomTypes.h"
#include "bots/PlayerBotFactory.h"
#include "character/CharacterLinks.h"
#include "character/PlayerManager.h"
#include "combat/CombatRpc.h"
#include "combat/PlayerSkill.h"
#include "foundation/BotByLeague.h"
#include "foundation/GameDataMgr.h"
#include "foundation/ObjectPools.h"
#include "foundation/PlayerProp.h"
#include "foundation/TemplateConfigs.h"
#include "foundation/Util.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/realtime/RealtimeSystem.h"

namespace kestrel {

namespace {

constexpr HeroType kAllHeroes[] = {HeroType::Tom,  HeroType::Jenny,  HeroType::Guzo,  HeroType::Jubas,
                                   HeroType::Copo, HeroType::Chaipa, HeroType::Poker, HeroType::Chihiron};

// Effects the battle asks the pools for that have no look headless.
std::shared_ptr<TemplateConfigs> BasicTemplates() {
    // An empty builder still registers the type, so a request for the effect finds a template that
    // adds nothing to the object.
    auto basics = std::make_shared<TemplateConfigs>();
    basics->Add(TemplateType::fx_healing, Template{"headless.fx_healing", [](GameObject&) {}});
    basics->Add(TemplateType::player_dead, Template{"headless.player_dead", [](GameObject&) {}});
    // Nothing looks at the items headless: they skip the per-frame search for a camera.
    basics->Add(TemplateType::item_on_map, Template{"headless.ItemOnMap", [](GameObject& object) {
                                                        ItemOnMap::Build(object);
                                                        if (auto* item = object.GetComponent<ItemOnMap>())
                                                            item->alwaysRender = true;
                                                    }});
    // The disguise's models and puffs, asked for by every hero that disguises.
    for (TemplateType type : {TemplateType::Mischief_Tree, TemplateType::Mischief_CardboardBox,
                              TemplateType::fx_mischief_appear, TemplateType::fx_mischief_disappear}) {
        // `type` is captured by value because the builder can run long after this loop has ended.
        basics->Add(type, Template{std::string(ToString(type)),
                                   [type](GameObject& object) { PlayerMischief::BuildLook(object, type); }});
    }
    return basics;
}

}  // namespace

KestrelConfig BattleSession::SettingsFor(const BattleContent& content, const BattleOptions& options) {
    // Works on a copy: the content is shared and const, so one battle's options must not reach
    // another battle through it.
    KestrelConfig settings = content.settings;
    settings.GAME_MODE = GameMode::BATTLE_ONLINE;
    settings.BOTS_BATTLE = options.bots;
    settings.SECOND_TIME_START_PHASE = options.startPhase;
    settings.CONTROL_START_GAME = false;
    // Everybody starts on the map's start points, not bunched around one spot.
    settings.heroSpawnMode = SpawnMode::RandomPoint;
    // Headless battles draw their bots from every hero.
    settings.botsArray = {
        BotByLeague{0, 10, std::vector<HeroType>(std::begin(kAllHeroes), std::end(kAllHeroes))}};
    return settings;
}

void BattleSession::Install(World& world, const BattleContent& content, bool pilot) {
    RealtimeClient& client = RealtimeSystem::Of(world).client();
    NetCustomTypes::RegisterAll(client.types());
    PlayerManager::RegisterRpcs(client);
    CombatRpc::RegisterAll(client);
    SpawnItemOnMap::RegisterRpcs(client);

    ItemConfigs::Set(world, content.items);
    content.RegisterHeroBuilders();

    GameObject& dataObject = world.CreateObject("GameDataMgr");
    // Kept inactive until the slots below are filled, so the object becomes active only with its
    // tables complete.
    dataObject.SetActive(false);
    auto& data = dataObject.AddComponent<GameDataMgr>();
    content.heroes.FillSlots(data);
    content.ai.FillSlots(data);
    data.itemConfigs.Set(content.items);
    // Rewards are optional: without them the slot is left as it is. With them the data object gets
    // its own copy.
    if (content.rewards) data.rewardBattleConfig.Set(std::make_shared<RewardBattleConfig>(*content.rewards));
    data.imageConfigs = content.images;
    // The tables and the pools below are made before the battle scene is loaded and have to
    // survive that load.
    world.scenes().DontDestroyOnLoad(dataObject);
    dataObject.SetActive(true);

    GameObject& pools = world.CreateObject("Pools");
    pools.AddComponent<ObjectPools>(BasicTemplates(), content.effects->RegisterTemplates());
    world.scenes().DontDestroyOnLoad(pools);

    PlayerBotFactory::Install(world);
    // A character by its player id for the combat code (whose bullet hit, who threw the bomb):
    // null, without a complaint, for one that has left the map since.
    CharacterLinks::Of(world).getPlayer = [&world](std::int16_t playerId) -> PlayerManager* {
        // The battle is looked up at each call, not captured, because none exists yet when this is
        // installed. A missing battle, a missing spawner or a player of another type also gives
        // null.
        GameManager* battle = GameManager::Of(world);
        HeroesSpawner* spawner = battle ? battle->HeroSpawner() : nullptr;
        return spawner ? dynamic_cast<PlayerManager*>(spawner->FindPlayer(playerId)) : nullptr;
    };
    if (pilot) {
        // Registered before a room or scene exists, so the handler is in place when the local hero
        // is initiated.
        CharacterLinks::Of(world).OnLocalHeroInitiate.Add(
            [](PlayerManager& hero) { PlayerBotFactory::AttachPilot(hero); });
    }
    ArenaSceneBuilder::Register(world.scenes(), content.map);
}

BattleSession::BattleSession(World& world, std::shared_ptr<const BattleContent> content,
                             const BattleOptions& options, int clientIndex)
    : world_(world), content_(std::move(content)), options_(options), index_(clientIndex), recorder_(world) {
    // Clients of one battle get separate random streams: seed 7 gives 7000021 for client 0 and
    // 7000022 for client 1. Seeding comes before the hero draw, which makes the drawn hero
    // repeatable for the same seed and index.
    Util::SetSeed(world_, options_.seed * 1000003ull + static_cast<std::uint64_t>(clientIndex));
    // The 8 is the length of kAllHeroes and has to change with it. A hero given in the options
    // skips the draw, so the random numbers that follow differ from those of a run that drew the
    // same hero.
    hero_ = options_.hero ? *options_.hero : kAllHeroes[Util::RandInt(Util::rng(world_), 8)];

    KestrelConfig::EnableCopy(world_, SettingsFor(*content_, options_));
    Install(world_, *content_, options_.pilot);
    RealtimeClient& client = RealtimeSystem::Of(world_).client();
    client.AddListener(&recorder_);
    // An empty scene under this name lets a load of it succeed without building anything.
    world_.scenes().RegisterScene("LoadingScene", [](Scene&) {});

    // Set before any room is entered, so the hero, level and name are there when the client joins.
    // Index 0 is named "Pilot" and index 1 "Pilot2".
    client.SetLocalPlayerProperties(
        Properties{{PlayerProp::HeroType, Value(static_cast<std::uint8_t>(hero_))},
                   {PlayerProp::HeroLevel, Value(static_cast<std::uint8_t>(kPilotHeroLevel))},
                   {PlayerProp::DisplayName,
                    Value(std::string(index_ == 0 ? "Pilot" : "Pilot" + std::to_string(index_ + 1)))}});
}

BattleSession::~BattleSession() {
    // The client holds a pointer to recorder_, a member about to be destroyed, so it must be taken
    // off the list first. The system may already be gone.
    if (auto* system = world_.GetSystem<RealtimeSystem>()) system->client().RemoveListener(&recorder_);
}

bool BattleSession::EnterOffline() {
    RealtimeClient& client = RealtimeSystem::Of(world_).client();
    // Each request is followed by one frame for it to take effect. CreateRoom returning true is
    // not taken as having joined: InRoom is checked after the frame, and on any failure the battle
    // is not loaded.
    if (!client.SetOfflineMode(true)) return false;
    world_.Step(options_.frameSeconds);
    if (!client.CreateRoom("offline", RoomOptions{})) return false;
    world_.Step(options_.frameSeconds);
    if (!client.InRoom()) return false;
    LoadBattle();
    return true;
}

void BattleSession::LoadBattle() {
    world_.scenes().LoadScene(GameSceneBuilder::kSceneName);
    // The load gets a frame before GameManager is looked up. The hooks are set after that, as they
    // belong to an object of the loaded scene.
    world_.Step(options_.frameSeconds);
    if (GameManager* battle = GameManager::Of(world_)) battle->OnLoadingComplete();
    DressBattleScene(world_);
    loaded_ = true;
}

void BattleSession::DressBattleScene(World& world) {
    if (SpawnItemOnMap* items = SpawnItemOnMap::Of(world)) {
        items->weaponGradeOf = [](PlayerManager& dier, CommonSkillType type) {
            // Stays none when the dying hero has no PlayerSkill.
            CommonSkillLevel level = CommonSkillLevel::none;
            if (auto* skill = dier.gameObject().GetComponent<PlayerSkill>())
                skill->DropCommonSkill(type, level);
            return level;
        };
    }
}

void BattleSession::AfterFrame() {
    // Frames stepped while entering the room and loading are not polled; polling starts once
    // LoadBattle has finished.
    if (loaded_) recorder_.Poll();
}

float BattleSession::BattleTime() const {
    GameManager* battle = GameManager::Of(world_);
    // Zero also stands for no battle at all, so use IsPlaying to tell whether one is running.
    return battle ? battle->TimePlay() : 0.0f;
}

bool BattleSession::IsPlaying() const {
    GameManager* battle = GameManager::Of(world_);
    return battle && battle->IsPlaying();
}

}  // namespace kestrel
