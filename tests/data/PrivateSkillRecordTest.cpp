/*
 * Checks the private skill records and the configuration that owns them. Each record can present
 * its figures as a text table, as stat queries and as a list of attributes, and the three views
 * differ on purpose in labels, order and content, so a change to one does not carry over to the
 * others. ApplyData lays server values over a record, and GetSkillData finds records by type once
 * InitDic has run.
 */
#include "data/CharacterAttributeData.h"
#include "data/PrivateSkillsConfig.h"
#include "platform/base/Log.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace kestrel::test {
namespace {

// Gives the skills distinct figures, so that a value read from the wrong field or record tends to
// show. The caller owns the result and may change it freely.
PrivateSkillsConfig Filled() {
    PrivateSkillsConfig c;
    c.dashSkillData->cooldown = 6;
    c.dashSkillData->range = 6.5f;
    c.bullSkillData->cooldown = 8;
    c.bullSkillData->damage = 500;
    c.bullSkillData->range = 7;
    c.cocoSkillData->cooldown = 7;
    c.cocoSkillData->damage = 450;
    c.cocoSkillData->range = 6;
    c.cocoSkillData->spreadAngle = 60;
    c.spraySkillData->cooldown = 8;
    c.spraySkillData->range = 5;
    c.spraySkillData->duration = 1.5f;
    c.spraySkillData->damage = 200;
    c.smashSkillData->cooldown = 8;
    c.smashSkillData->radius = 3.5f;
    // The half is what the rounding checks on integer queries work with.
    c.smashSkillData->damage = 150.5f;
    c.smashLongSkillData->cooldown = 9;
    c.smashLongSkillData->range = 8;
    c.smashLongSkillData->damage = 600;
    c.smashLongSkillData->width = 2;
    c.immortalSkillData->cooldown = 12;
    c.immortalSkillData->duration = 3;
    c.healSkillData->cooldown = 12;
    c.healSkillData->healthPerSecond = 200;
    // The text table multiplies the two healing figures: 200 * 2.5 = 500.
    c.healSkillData->secondTime = 2.5f;
    c.InitDic();
    return c;
}

// Row order and spelling are part of the contract. Bull lists its range before its damage, CoCo
// the other way round, and the long smash shows its width under RADIUS. The upper-case labels
// matter as well: the sprite lookup in HeroTablesTest.cpp finds DURATION but not Duration.
TEST(PrivateSkillRecord, TextTablesListCooldownThenTheSkillsOwnFigures) {
    PrivateSkillsConfig c = Filled();
    using Rows = std::vector<TextTable::Row>;
    struct Case {
        PrivateSkillType type;
        Rows rows;
    };
    for (const Case& k : {
             Case{PrivateSkillType::Dash, Rows{{"Cooldown", "6"}, {"Range", "6.5"}}},
             Case{PrivateSkillType::Bull, Rows{{"Cooldown", "8"}, {"Range", "7"}, {"Damage", "500"}}},
             Case{PrivateSkillType::CoCo, Rows{{"Cooldown", "7"}, {"Damage", "450"}, {"Range", "6"}, {"SPREAD ANGLE", "60"}}},
             Case{PrivateSkillType::Spray, Rows{{"Cooldown", "8"}, {"Damage", "200"}, {"Range", "5"}, {"DURATION", "1.5"}}},
             Case{PrivateSkillType::Smash, Rows{{"Cooldown", "8"}, {"Damage", "150.5"}, {"RADIUS", "3.5"}}},
             Case{PrivateSkillType::SmashLong, Rows{{"Cooldown", "9"}, {"Range", "8"}, {"Damage", "600"}, {"RADIUS", "2"}}},
             Case{PrivateSkillType::Immortal, Rows{{"Cooldown", "12"}, {"DURATION", "3"}}},
             Case{PrivateSkillType::Healing, Rows{{"Cooldown", "12"}, {"Health", "500"}}},
         }) {
        auto record = c.GetSkillData(k.type);
        // Stops at a missing record, because the next line dereferences it.
        ASSERT_TRUE(record) << ToString(k.type);
        EXPECT_EQ(record->GetDicSkillData().rows(), k.rows) << ToString(k.type);
    }
}

// A query may answer under another name than the field's: the reach of Dash and Bull is offered as
// speed. A stat that a skill does not have reads as 0 and does not throw, so HasStat is the way to
// tell a missing stat from a zero.
TEST(PrivateSkillRecord, StatQueriesFollowEachSkill) {
    PrivateSkillsConfig c = Filled();
    struct Case {
        PrivateSkillType type;
        StatType stat;
        bool has;
        float value;
    };
    for (const Case& k : {Case{PrivateSkillType::Dash, StatType::Speed, true, 6.5f},  // the dash's reach counts as speed
                          Case{PrivateSkillType::Dash, StatType::Range, false, 0},
                          Case{PrivateSkillType::Bull, StatType::Speed, true, 7},
                          Case{PrivateSkillType::Bull, StatType::Damage, true, 500},
                          Case{PrivateSkillType::CoCo, StatType::Range, true, 6},
                          Case{PrivateSkillType::Spray, StatType::Damage, true, 200},
                          Case{PrivateSkillType::Smash, StatType::Damage, true, 150.5f},
                          Case{PrivateSkillType::Smash, StatType::Range, false, 0},
                          Case{PrivateSkillType::SmashLong, StatType::Range, true, 8},
                          Case{PrivateSkillType::Immortal, StatType::Damage, false, 0},
                          Case{PrivateSkillType::Healing, StatType::Health, false, 0}}) {
        auto record = c.GetSkillData(k.type);
        EXPECT_EQ(record->HasStat(k.stat), k.has) << ToString(k.type) << " " << ToString(k.stat);
        EXPECT_FLOAT_EQ(record->GetStat<float>(k.stat), k.value) << ToString(k.type) << " " << ToString(k.stat);
    }
    // This check alone would also pass with truncation; 151.5 giving 152 below rules that out, and
    // 150.5 giving 150 rules out rounding halves up.
    EXPECT_EQ(c.smashSkillData->GetStat<int>(StatType::Damage), 150);  // 150.5 as an integer: half to even
    c.smashSkillData->damage = 151.5f;
    EXPECT_EQ(c.smashSkillData->GetStat<int>(StatType::Damage), 152);
}

// HasStat reports that the skill knows the stat, not that its value is above zero, so the table
// and the query may disagree.
TEST(PrivateSkillRecord, SprayWithoutDamageHidesTheRowButKeepsTheStat) {
    SpraySkillData spray;
    spray.range = 5;
    spray.duration = 1;
    EXPECT_FALSE(spray.GetDicSkillData().Contains("Damage"));
    EXPECT_TRUE(spray.HasStat(StatType::Damage));
    EXPECT_EQ(spray.GetStat<int>(StatType::Damage), 0);
}

// ApplyData takes over the figures of a skill but leaves its presentation, here the name and the
// range type, as the content set it. Which figures cross over depends on the skill class.
TEST(PrivateSkillRecord, ServerOverlayCopiesOnlyTheListedFields) {
    PrivateSkillsConfig c = Filled();
    c.cocoSkillData->skillName = "CoCo";
    c.cocoSkillData->rangeType = UIRangeType::angle;
    CoCoSkillData coco;
    coco.skillName = "server name";
    coco.rangeType = UIRangeType::point;
    coco.cooldown = 5;
    coco.damage = 400;
    coco.range = 5.5f;
    coco.spreadAngle = 45;
    c.cocoSkillData->ApplyData(coco);
    EXPECT_FLOAT_EQ(c.cocoSkillData->cooldown, 5);
    EXPECT_EQ(c.cocoSkillData->damage, 400);
    EXPECT_FLOAT_EQ(c.cocoSkillData->range, 5.5f);
    EXPECT_EQ(c.cocoSkillData->spreadAngle, 45);
    EXPECT_EQ(c.cocoSkillData->skillName, "CoCo");
    EXPECT_EQ(c.cocoSkillData->rangeType, UIRangeType::angle);

    SmashLongSkillData longSmash;  // only the cooldown crosses over
    // The values of 99 would stand out if they were copied by mistake.
    longSmash.cooldown = 4;
    longSmash.range = 99;
    longSmash.damage = 99;
    longSmash.width = 99;
    c.smashLongSkillData->ApplyData(longSmash);
    EXPECT_FLOAT_EQ(c.smashLongSkillData->cooldown, 4);
    EXPECT_FLOAT_EQ(c.smashLongSkillData->range, 8);
    EXPECT_FLOAT_EQ(c.smashLongSkillData->damage, 600);

    HealSkillData heal;
    heal.cooldown = 10;
    heal.healthPerSecond = 150;
    heal.secondTime = 4;
    c.healSkillData->ApplyData(heal);
    // Both healing factors were taken over: 150 * 4 = 600. With either old factor the product
    // would differ.
    EXPECT_EQ(*c.healSkillData->GetDicSkillData().Find("Health"), "600");

    // A record of another skill class is refused before anything is written: the cooldown stays 6
    // and does not become the 10 of the healing record.
    EXPECT_THROW(c.dashSkillData->ApplyData(heal), std::invalid_argument);
    EXPECT_FLOAT_EQ(c.dashSkillData->cooldown, 6);
}

// The icon source may be null in these calls. The attribute order is separate from the text table:
// the long smash lists damage before range here, and range before damage there.
TEST(PrivateSkillRecord, AttributesStartWithCooldown) {
    PrivateSkillsConfig c = Filled();
    // Besides collecting the names, this checks that each attribute holds a float and keeps the
    // type that was asked for.
    auto names = [](const CharacterAttributes& list) {
        std::vector<std::string> out;
        for (const auto& a : list) {
            EXPECT_TRUE(std::dynamic_pointer_cast<CharacterAttributeData<float>>(a)) << a->Name;
            EXPECT_EQ(a->Type, CharacterAttributeType::Skill);
            out.push_back(a->Name);
        }
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(c.spraySkillData->GetCharacterAttributes(CharacterAttributeType::Skill, nullptr)),
              (Names{"Cooldown", "Damage", "Range", "Duration"}));
    EXPECT_EQ(names(c.smashLongSkillData->GetCharacterAttributes(CharacterAttributeType::Skill, nullptr)),
              (Names{"Cooldown", "Damage", "Range", "Radius"}));
    // Healing offers just its cooldown here, although its text table also has a Health row.
    EXPECT_EQ(names(c.healSkillData->GetCharacterAttributes(CharacterAttributeType::Skill, nullptr)), (Names{"Cooldown"}));
    auto smashLong = c.smashLongSkillData->GetCharacterAttributes(CharacterAttributeType::Skill, nullptr);
    EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<CharacterAttributeData<float>>(smashLong[3])->Data, 2.0f);  // the width
    // Bull deals 500 damage, but a single attribute of this type is not available from the record;
    // damage is reached through GetStat.
    EXPECT_EQ(c.bullSkillData->GetCharacterAttribute(CharacterAttributeType::Stat_Damage, nullptr), nullptr);
}

// The typed lookup returns the configuration's own record, not a copy, so a change made through it
// is visible to the other holders.
TEST(PrivateSkillRecord, ConfigSharesItsRecordsAndLogsMissingTypes) {
    PrivateSkillsConfig c = Filled();
    EXPECT_EQ(c.GetSkillData<SpraySkillData>(PrivateSkillType::Spray), c.spraySkillData);
    // The record exists but has another class, which gives null just like a missing type. A caller
    // cannot tell the two apart by the result.
    EXPECT_EQ(c.GetSkillData<DashSkillData>(PrivateSkillType::Spray), nullptr);  // wrong class asked
    LogCapture log;
    EXPECT_EQ(c.GetSkillData(PrivateSkillType::None), nullptr);
    EXPECT_TRUE(log.Contains("Error,Skill type:'None' is missing in dic"));
    PrivateSkillsConfig empty;  // before InitDic nothing is found
    EXPECT_EQ(empty.GetSkillData(PrivateSkillType::Dash), nullptr);
}

}  // namespace
}  // namespace kestrel::test
