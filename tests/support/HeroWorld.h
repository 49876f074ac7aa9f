#pragma once
// The one builder of worlds that heroes can live in, shared by the character, combat, bot and
// presentation fixtures: settings, a hero registry, weapon and skill records when given, and
// the object pools. Everything is added to the world it is given; nothing is reached through
// a current world.
#include "data/AllCommonSkills.h"
#include "data/HeroDataModel.h"
#include "data/HeroStatsData.h"
#include "data/HeroesDataConfig.h"
#include "data/PrivateSkillsConfig.h"
#include "foundation/GameDataMgr.h"
#include "foundation/KestrelConfig.h"
#include "foundation/ObjectPools.h"
#include "foundation/TemplateConfigs.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <cstdint>
#include <memory>

namespace kestrel::test {

inline constexpr std::int32_t kDefaultHeroHealth = 1000;
inline constexpr float kDefaultHeroSpeed = 4.0f;

struct HeroWorldOptions {
    std::int32_t heroHealth = kDefaultHeroHealth;  // every hero's health at level 1
    float heroSpeed = kDefaultHeroSpeed;
    std::int32_t healthItemDefault = 0;                     // settings: health packs each hero starts with
    std::int16_t zoneDamage = 100;                          // settings: damage of the shrinking zone
    std::shared_ptr<AllCommonSkills> weapons = nullptr;     // weapon records, none when null
    std::shared_ptr<PrivateSkillsConfig> skills = nullptr;  // skill records, none when null
    // Pooled affects (bullets, bombs, skill effects) beside the healing and death effects.
    std::shared_ptr<TemplateConfigs> affects = nullptr;
};

// Enables a copy of the settings, adds a GameDataMgr whose every hero (1..8) has the options'
// health and speed, and ObjectPools with no-op healing and death effects.
inline void PrepareWorld(World& world, const HeroWorldOptions& options = {}) {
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
        model->statsOfHero->health = options.heroHealth;
        model->statsOfHero->speed = options.heroSpeed;
        heroes->heroesData.push_back(model);
        heroes->dicHeroes[model->heroType] = model;
    }
    GameObject& dataObject = world.CreateObject("GameDataMgr");
    dataObject.SetActive(false);
    auto& data = dataObject.AddComponent<GameDataMgr>();
    data.heroesData.Set(heroes);
    if (options.weapons) data.commonSkills.Set(options.weapons);
    if (options.skills) data.privateSkill.Set(options.skills);
    dataObject.SetActive(true);

    auto effects = std::make_shared<TemplateConfigs>();
    effects->Add(TemplateType::fx_healing, Template{"test.fx_healing", [](GameObject&) {}});
    effects->Add(TemplateType::player_dead, Template{"test.player_dead", [](GameObject&) {}});
    world.CreateObject("Pools").AddComponent<ObjectPools>(effects, options.affects);
}

}  // namespace kestrel::test
