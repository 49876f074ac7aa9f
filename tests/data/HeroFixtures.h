/*
 * Builds the inputs of the hero data tests in memory, with round figures that make the expected
 * results easy to work out by hand. The weapon, skill and stats builders return new shared records
 * on each call, so a test can change its own without touching another's. Model() ties weapons and
 * skills to a hero at a given level; the stats are handed over afterwards by the test through
 * SetGsStatsConfig.
 */
#pragma once
// Small hand-made hero tables for the hero data tests.
#include "data/AllCommonSkills.h"
#include "data/HeroDataModel.h"
#include "data/PrivateSkillsConfig.h"

#include <map>
#include <memory>

namespace kestrel::test {

// Icons named after what they stand for, so a test can see which icon a row got.
class NamedIcons : public IHeroScreenIcons {
public:
    // The prefix keeps a stat, a weapon and a private skill apart even if their names are equal.
    Sprite GetStatIcon(StatType t) const override { return {"stat:" + ToString(t)}; }
    Sprite GetCommonSkillIcon(CommonSkillType t) const override { return {"weapon:" + ToString(t)}; }
    Sprite GetPrivateSkillIcon(PrivateSkillType t) const override { return {"skill:" + ToString(t)}; }
};

// T selects the concrete record class. Fields that belong to one class, such as the radius or the
// spread angle, are set by the caller.
template <class T>
std::shared_ptr<T> Weapon(CommonSkillType type, int damage, float range, float cooldown, float increasePercent,
                          int silver, int gold) {
    auto w = std::make_shared<T>();
    w->skillType = type;
    w->damage = damage;
    w->range = range;
    w->cooldown = cooldown;
    w->increasePercent = increasePercent;
    // The order matters: the damage totals in the model tests include the second value, so a bomb
    // at level 1 gives 100 + 40 = 140.
    w->damageIncreaseByLevel = {silver, gold};
    return w;
}

// One hero's weapons: bomb 100 (+10 %/level), long gun 50 (+10 %), shotgun 20 (no growth).
inline std::shared_ptr<AllCommonSkills> WeaponsOf(HeroType hero = HeroType::Tom) {
    auto config = std::make_shared<CommonSkillConfig>();
    config->heroType = hero;
    config->bombSkill = Weapon<BombSkillData>(CommonSkillType::bomb, 100, 8.0f, 1.5f, 10.0f, 20, 40);
    config->bombSkill->radius = 3;
    config->longGunSkill = Weapon<LongGunSkillData>(CommonSkillType::longGun, 50, 10.0f, 0.5f, 10.0f, 5, 10);
    config->shortSkillGun = Weapon<ShortGunSkillData>(CommonSkillType::shortgun, 20, 6.0f, 1.0f, 0.0f, 2, 4);
    config->shortSkillGun->spreadAngle = 30.0f;
    config->shortSkillGun->bulletNumber = 5;
    auto all = std::make_shared<AllCommonSkills>();
    all->allCommonSkillConfigs.push_back(config);
    return all;
}

// The dash has a range but no damage, while Bull and CoCo have both; the model uses this
// difference to choose between its speed and range tables.
inline std::shared_ptr<PrivateSkillsConfig> Skills() {
    auto skills = std::make_shared<PrivateSkillsConfig>();
    skills->dashSkillData->skillType = PrivateSkillType::Dash;
    skills->dashSkillData->skillName = "Dash";
    skills->dashSkillData->cooldown = 6.0f;
    skills->dashSkillData->range = 6.0f;
    skills->bullSkillData->skillType = PrivateSkillType::Bull;
    skills->bullSkillData->skillName = "Bull Charge";
    skills->bullSkillData->damage = 500;
    skills->bullSkillData->range = 7.0f;
    skills->cocoSkillData->skillType = PrivateSkillType::CoCo;
    skills->cocoSkillData->skillName = "CoCo";
    skills->cocoSkillData->damage = 450;
    skills->cocoSkillData->range = 6.0f;
    // Lookups by skill type find nothing until this has run.
    skills->InitDic();
    return skills;
}

// The level field keeps its default, so the first UpdateStats can still apply growth.
inline std::shared_ptr<HeroStatsData> Stats(HeroType type, int health, float speed, int increaseByLevel) {
    auto s = std::make_shared<HeroStatsData>();
    s->heroType = type;
    s->health = health;
    s->speed = speed;
    s->increaseByLevel = increaseByLevel;
    return s;
}

// A model of `type` wired to `weapons` and `skills`, at account level `level`.
inline std::shared_ptr<HeroDataModel> Model(HeroType type, int level, std::shared_ptr<AllCommonSkills> weapons,
                                            std::shared_ptr<PrivateSkillsConfig> skills) {
    auto m = std::make_shared<HeroDataModel>();
    m->heroType = type;
    // The type must be set before the reset, which fills the account record for that hero, and the
    // level after it, so that the reset cannot replace it.
    m->ResetData();
    m->gsData->heroLevel = level;
    m->SetSkillConfigs(std::move(weapons), std::move(skills));
    return m;
}

}  // namespace kestrel::test
