#pragma once
// What a world needs before heroes can live in it (settings, hero data, pools, remote calls),
// and a hero built from the real template content.
#include "battle/NetCustomTypes.h"
#include "character/HeroTemplateConfigs.h"
#include "character/PlayerManager.h"
#include "data/HeroDataModel.h"
#include "data/HeroesDataConfig.h"
#include "foundation/ContentFiles.h"
#include "foundation/GameDataMgr.h"
#include "foundation/KestrelConfig.h"
#include "foundation/ObjectPools.h"
#include "foundation/TemplateConfigs.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/net/RealtimeClient.h"
#include "platform/realtime/RealtimeSystem.h"

#include <memory>

namespace kestrel::test {

inline constexpr std::int32_t kMaxHealth = 1000;
inline constexpr float kHeroSpeed = 4.0f;

// The hero templates and animator of the content folder, read once.
inline const HeroTemplateConfigs& Templates() {
    static const HeroTemplateConfigs configs = HeroTemplateConfigs::Load(ContentFiles::ResolveDir());
    return configs;
}

inline void RegisterCharacterCalls(RealtimeClient& client) {
    NetCustomTypes::RegisterAll(client.types());
    PlayerManager::RegisterRpcs(client);
}

struct CharacterWorldOptions {
    std::int32_t healthItemDefault = 0;
    std::int16_t zoneDamage = 100;
};

// Settings, a hero registry where every hero has kMaxHealth and kHeroSpeed, and pools for the
// healing and death effects.
inline void PrepareWorld(World& world, const CharacterWorldOptions& options = {}) {
    World::Scope scope(world);
    KestrelConfig settings;
    settings.HEALTH_ITEM_DEFAULT = options.healthItemDefault;
    settings.DAMAGE_OUTLINE_MAP = options.zoneDamage;
    KestrelConfig::EnableCopy(world, settings);

    auto heroes = std::make_shared<HeroesDataConfig>();
    for (int h = 1; h <= 8; ++h) {
        auto model = std::make_shared<HeroDataModel>();
        model->heroType = static_cast<HeroType>(h);
        model->statsOfHero = std::make_shared<HeroStatsData>();
        model->statsOfHero->heroType = model->heroType;
        model->statsOfHero->health = kMaxHealth;
        model->statsOfHero->speed = kHeroSpeed;
        heroes->heroesData.push_back(model);
        heroes->dicHeroes[model->heroType] = model;
    }
    GameObject& dataObject = world.CreateObject("GameDataMgr");
    dataObject.SetActive(false);
    dataObject.AddComponent<GameDataMgr>().heroesData.Set(heroes);
    dataObject.SetActive(true);

    auto effects = std::make_shared<TemplateConfigs>();
    effects->Add(TemplateType::fx_healing, Template{"test.fx_healing", [](GameObject&) {}});
    effects->Add(TemplateType::player_dead, Template{"test.player_dead", [](GameObject&) {}});
    world.CreateObject("Pools").AddComponent<ObjectPools>(effects, nullptr);
}

// An offline client alone in a room: actor 1, master, owner of every view id 1001..1999.
inline void EnterOfflineRoom(World& world) {
    RealtimeClient& client = RealtimeSystem::Of(world).client();
    RegisterCharacterCalls(client);
    client.SetOfflineMode(true);
    world.Step(0.02f);
    client.CreateRoom("offline", {});
    world.Step(0.02f);
}

// A hero of the content's template, placed and not yet initiated.
inline PlayerManager& BuildHero(World& world, HeroType hero, glm::vec3 position = glm::vec3(0.0f)) {
    World::Scope scope(world);
    GameObject& object = world.CreateObject("Hero");
    object.SetActive(false);
    object.transform().SetPosition(position);
    HeroTemplateConfigs::Build(object, *Templates().Find(hero), Templates().animator);
    object.SetActive(true);
    return *object.GetComponent<PlayerManager>();
}

}  // namespace kestrel::test
