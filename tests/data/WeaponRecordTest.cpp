/*
 * Checks how a weapon's damage is built up, the base growing with the hero's level before a flat
 * bonus for the grade is added, and how records are looked up, overlaid and shown. A configuration
 * is found by hero, then a record by skill type: asking with a level gives a raised copy, asking
 * without one gives the record itself, so a write through it shows in later reads. The remaining
 * tests cover server figures laid over a record, text tables, stat queries and attribute lists.
 */
#include "data/AllCommonSkills.h"
#include "data/CharacterAttributeData.h"
#include "HeroFixtures.h"
#include "platform/base/Log.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace kestrel::test {
namespace {

TEST(WeaponRecord, DamageGrowsWithHeroLevelInSinglePrecisionRoundedHalfToEven) {
    struct Case {
        int damage;
        float percent;
        int level;
        int expected;
    };
    // The growth is base times percent times (level - 1), rounded before it is added: 280 at 5
    // percent and level 10 gains 14 * 9 = 126. Rounding the sum instead would turn 27.5 into 28
    // and 38.5 into 38.
    for (const Case& c : {Case{100, 10, 0, 100},  // level 0 and below: unchanged
                          Case{100, 10, -3, 100},
                          Case{100, 10, 1, 100},  // level 1 keeps the base
                          Case{100, 10, 3, 120},
                          Case{25, 10, 2, 27},    // +2.5 -> 2
                          Case{35, 10, 2, 39},    // +3.5 -> 4
                          Case{280, 5, 10, 406}}) {
        auto w = Weapon<LongGunSkillData>(CommonSkillType::longGun, c.damage, 10, 1, c.percent, 0, 0);
        w->UpdateStats(c.level);
        EXPECT_EQ(w->damage, c.expected) << c.damage << " at " << c.level;
        EXPECT_FLOAT_EQ(w->range, 10.0f);  // only damage grows
    }
}

TEST(WeaponRecord, GradeBonusIsAddedUnscaledAfterTheLevelGrowth) {
    // After the skill type come damage, range, cooldown, growth percent and the bonuses of grades
    // 2 and 3.
    auto bomb = Weapon<BombSkillData>(CommonSkillType::bomb, 100, 8, 1.5f, 10, 20, 40);
    bomb->UpdateStats(3);  // 120
    EXPECT_EQ(bomb->GetDamage(0), 120);
    EXPECT_EQ(bomb->GetDamage(1), 120);
    // 120 + 20. Had the bonus grown with the level too, it would be 24 and the result 144.
    EXPECT_EQ(bomb->GetDamage(2), 140);
    EXPECT_EQ(bomb->GetDamage(3), 160);
    EXPECT_EQ(bomb->GetMaxDamage(), 160);
    // Grades stop at 3; a higher one throws rather than falling back to the best bonus.
    EXPECT_THROW(bomb->GetDamage(4), std::out_of_range);
    EXPECT_FLOAT_EQ(bomb->GetRange(3), bomb->GetMaxRange());
    EXPECT_FLOAT_EQ(bomb->GetCooldown(1), 1.5f);
}

TEST(WeaponRecord, RaisedCopiesLeaveTheConfigurationRecordAlone) {
    auto weapons = WeaponsOf();
    auto config = weapons->GetCommonSkillData(HeroType::Tom);
    ASSERT_TRUE(config);
    auto first = config->GetSkillData<BombSkillData>(CommonSkillType::bomb, 3);
    // The second lookup exposes a raise made in place: starting from 120 instead of 100, it would
    // reach 144.
    auto second = config->GetSkillData<BombSkillData>(CommonSkillType::bomb, 3);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->damage, 120);
    EXPECT_EQ(second->damage, 120);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->radius, 3);  // the copy keeps its class and extras
    EXPECT_EQ(config->BombSkill()->damage, 100);
    EXPECT_EQ(config->GetSkillData(CommonSkillType::bomb), config->BombSkill());  // no level: the record itself
}

TEST(WeaponRecord, MissingConfigurationsAreLoggedAndGiveNothing) {
    LogCapture log;
    auto weapons = WeaponsOf();
    EXPECT_EQ(weapons->GetCommonSkillData(HeroType::Jenny), nullptr);
    EXPECT_TRUE(log.Contains("Missing common skill data of hero type:Jenny"));
    auto config = weapons->GetCommonSkillData(HeroType::Tom);
    // The skill type exists but has no record here. The lookups with and without a level must each
    // log it once, which makes the count of 2 below.
    EXPECT_EQ(config->GetSkillData(CommonSkillType::default_skill), nullptr);
    EXPECT_EQ(config->GetSkillData(CommonSkillType::default_skill, 2), nullptr);
    EXPECT_EQ(log.Count("skill data :default_skill is missing"), 2u);
}

TEST(WeaponRecord, ServerOverlayTakesFiguresButKeepsTypeIconsAndPellets) {
    auto gun = Weapon<ShortGunSkillData>(CommonSkillType::shortgun, 20, 6, 1, 0, 2, 4);
    gun->bulletNumber = 5;
    gun->spriteIcons[3] = {"skills/sg_gold"};
    ShortGunSkillData server;
    // The type disagrees with the record's class on purpose: the overlay goes by class, so it is
    // accepted and the gun keeps its own type.
    server.skillType = CommonSkillType::bomb;
    server.damage = 30;
    server.range = 7;
    server.cooldown = 0.8f;
    server.increasePercent = 4;
    server.damageIncreaseByLevel.clear();  // empty: silver and gold deal the common damage
    server.spreadAngle = 40;
    server.bulletNumber = 9;
    gun->ApplyGsData(server);
    EXPECT_EQ(gun->damage, 30);
    EXPECT_FLOAT_EQ(gun->range, 7);
    EXPECT_FLOAT_EQ(gun->cooldown, 0.8f);
    EXPECT_FLOAT_EQ(gun->increasePercent, 4);
    EXPECT_FLOAT_EQ(gun->spreadAngle, 40);
    EXPECT_EQ(gun->bulletNumber, 5);
    EXPECT_EQ(gun->skillType, CommonSkillType::shortgun);
    EXPECT_EQ(gun->GetSpriteIcon(3).key, "skills/sg_gold");
    // The gun's old bonuses of 2 and 4 are replaced by the empty list, not kept; otherwise grades
    // 2 and 3 would deal 32 and 34.
    EXPECT_EQ(gun->GetDamage(2), 30);
    EXPECT_EQ(gun->GetDamage(3), 30);

    auto bomb = Weapon<BombSkillData>(CommonSkillType::bomb, 100, 8, 1.5f, 10, 20, 40);
    BombSkillData serverBomb;
    serverBomb.damage = 90;
    serverBomb.radius = 4;
    serverBomb.damageIncreaseByLevel = {5, 15};
    bomb->ApplyGsData(serverBomb);
    EXPECT_EQ(bomb->radius, 4);
    // 90 + 15, the new base with the new gold bonus.
    EXPECT_EQ(bomb->GetMaxDamage(), 105);

    // The class is checked before anything is written, so damage stays 90 instead of taking the
    // shotgun's 30.
    EXPECT_THROW(bomb->ApplyGsData(server), std::invalid_argument);  // a shotgun record onto a bomb
    EXPECT_EQ(bomb->damage, 90);
}

TEST(WeaponRecord, TextTablesAndLevelLists) {
    auto weapons = WeaponsOf();
    auto config = weapons->GetCommonSkillData(HeroType::Tom);
    auto bomb = config->GetSkillData(CommonSkillType::bomb);
    // This writes to the configuration's own record, as no level was asked for. The bonus may be
    // negative: 100 - 65 = 35.
    bomb->damageIncreaseByLevel = {10, -65};  // gold damage 35
    // The table shows the gold damage and gives floats one decimal, while the whole-number radius
    // has none.
    EXPECT_EQ(bomb->GetDicSkillData().rows(),
              (std::vector<TextTable::Row>{{"Cooldown", "1.5"}, {"Range", "8.0"}, {"Damage", "35.0"}, {"RADIUS", "3"}}));
    // The list is for one grade, here silver with 100 + 10, and drops trailing zeros: range is 8,
    // not 8.0.
    EXPECT_EQ(bomb->GetListSkillData(2), (std::vector<std::string>{"1.5", "8", "110", "3"}));

    auto gun = config->GetSkillData(CommonSkillType::shortgun);
    EXPECT_EQ(gun->GetDicSkillData().rows(),
              (std::vector<TextTable::Row>{{"Cooldown", "1.0"}, {"Range", "6.0"}, {"Damage", "24.0"}, {"SPREAD ANGLE", "30"}}));
    EXPECT_EQ(gun->GetListSkillData(1), (std::vector<std::string>{"1", "6", "20", "30"}));
    auto lg = config->GetSkillData(CommonSkillType::longGun);
    // A long gun has no figure of its own, so the fourth row is absent.
    EXPECT_EQ(lg->GetDicSkillData().size(), 3u);
    EXPECT_EQ(lg->GetListSkillData(3), (std::vector<std::string>{"0.5", "10", "60"}));
}

TEST(WeaponRecord, StatQueries) {
    auto lg = Weapon<LongGunSkillData>(CommonSkillType::longGun, 50, 10.5f, 0.5f, 0, 5, 10);
    struct Case {
        StatType stat;
        bool has;
        float asFloat;
        int asInt;
    };
    // Damage is that of the top grade, 50 + 10. A 0 alone does not mean the stat is missing, since
    // a cooldown of 0.5 also reads as 0 when asked for as int; HasStat tells them apart.
    for (const Case& c : {Case{StatType::Damage, true, 60, 60}, Case{StatType::Range, true, 10.5f, 10},
                          Case{StatType::Cooldown, true, 0.5f, 0}, Case{StatType::Speed, false, 0, 0},
                          Case{StatType::Health, false, 0, 0}}) {
        EXPECT_EQ(lg->HasStat(c.stat), c.has) << ToString(c.stat);
        EXPECT_FLOAT_EQ(lg->GetStat<float>(c.stat), c.asFloat) << ToString(c.stat);
        EXPECT_EQ(lg->GetStat<int>(c.stat), c.asInt) << ToString(c.stat);  // 10.5 -> 10, 0.5 -> 0
    }
}

TEST(WeaponRecord, Attributes) {
    NamedIcons icons;
    auto config = WeaponsOf()->GetCommonSkillData(HeroType::Tom);
    auto bomb = config->GetSkillData(CommonSkillType::bomb);
    // The value's type is part of the attribute's class, so a cast to the wrong one gives null.
    auto damage = std::dynamic_pointer_cast<CharacterAttributeData<std::int32_t>>(
        bomb->GetCharacterAttribute(CharacterAttributeType::Stat_Damage, &icons));
    ASSERT_TRUE(damage);
    EXPECT_EQ(damage->Data, 100);  // not raised by grade
    EXPECT_EQ(damage->Name, "bomb");
    EXPECT_EQ(damage->Icon.key, "weapon:bomb");
    EXPECT_EQ(bomb->GetCharacterAttribute(CharacterAttributeType::Stat_Speed, &icons), nullptr);

    CharacterAttributes list = bomb->GetCharacterAttributes(CharacterAttributeType::Weapon_Bomb, &icons);
    ASSERT_EQ(list.size(), 4u);
    std::vector<std::string> names;
    for (const auto& a : list) {
        // Entries carry the weapon type that was asked for, so only the name tells which figure
        // one holds.
        EXPECT_EQ(a->Type, CharacterAttributeType::Weapon_Bomb);
        names.push_back(a->Name);
    }
    // Damage comes before Range here, the reverse of the text table, and the weapon's own figure
    // is last.
    EXPECT_EQ(names, (std::vector<std::string>{"Cooldown", "Damage", "Range", "Radius"}));
    EXPECT_TRUE(std::dynamic_pointer_cast<CharacterAttributeData<std::int32_t>>(list[3]));
    EXPECT_EQ(list[3]->Icon.key, "stat:Radius");
    auto gunList = config->GetSkillData(CommonSkillType::shortgun)->GetCharacterAttributes(
        CharacterAttributeType::Weapon_Shortgun, &icons);
    ASSERT_EQ(gunList.size(), 4u);
    EXPECT_EQ(gunList[3]->Name, "Spread_Angle");
    // The spread angle is a float, unlike the bomb's radius, which is an int.
    EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<CharacterAttributeData<float>>(gunList[3])->Data, 30.0f);
}

}  // namespace
}  // namespace kestrel::test
