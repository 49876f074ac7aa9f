/*
 * Checks how a hero model combines a delivered stats record, the weapon and private skill
 * configurations and the account level. Model() wires in the configurations and the level first;
 * SetGsStatsConfig then raises the stats record in place and fills the tables for the current and
 * the next level. Totals, text tables and attribute lists are read from that state. Because clones
 * share the stats, the account record and the tables, several tests look at one object from two
 * sides.
 */
#include "data/CharacterAttributeData.h"
#include "data/HeroDataModel.h"
#include "HeroFixtures.h"
#include "platform/base/Log.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// Tom at account level 2 after the server configuration: health 1000 (+10 %/level) raised to 1100.
struct TomAtLevel2 : ::testing::Test {
    // Kept as a member so that the tests can compare pointers with the model and see growth
    // written through to this very record.
    std::shared_ptr<HeroStatsData> serverStats = Stats(HeroType::Tom, 1000, 4.5f, 10);
    std::shared_ptr<HeroDataModel> tom = Model(HeroType::Tom, 2, WeaponsOf(HeroType::Tom), Skills());
    NamedIcons icons;
    // The level and the skill configurations are already in place here, and this call uses both.
    void SetUp() override { tom->SetGsStatsConfig(serverStats); }
};

TEST_F(TomAtLevel2, ServerStatsAreSharedAndRaisedToTheAccountLevel) {
    EXPECT_EQ(tom->statsOfHero, serverStats);
    EXPECT_EQ(serverStats->health, 1100);
    EXPECT_EQ(tom->GetHealth(), 1100);
    // Growth counts every level above 1 and starts from the health already raised: 1100 + 2 * 10 %
    // of 1100 = 1320.
    EXPECT_EQ(tom->GetNextHealth(), 1320);
    EXPECT_EQ(serverStats->health, 1100);  // GetNext raises a copy
    EXPECT_FLOAT_EQ(tom->GetNextSpeed(), 4.5f);
    // Weapons at level 2 and 3: bomb 110/120 (+40 gold), long gun 55/60 (+10), shotgun 20 (+4).
    EXPECT_EQ(tom->dicCommonSkills->at(CommonSkillType::bomb)->damage, 110);
    EXPECT_EQ(tom->dicNextCommonSkills->at(CommonSkillType::bomb)->damage, 120);
    // The table holds the levelled damage alone, while GetDamage adds the gold part: 55 + 10 = 65.
    EXPECT_EQ(tom->GetDamage(CommonSkillType::longGun), 65);
    EXPECT_EQ(tom->GetNextDamage(CommonSkillType::longGun), 70);
    EXPECT_EQ(tom->GetDamage(), 150 + 65 + 24);  // the dash deals no damage
    EXPECT_EQ(tom->GetNextDamage(), 160 + 70 + 24);
    // The dash has no levelled copies: the current and the next table both point to the
    // configuration's own record.
    EXPECT_EQ(tom->dicPrivateSkills->at(PrivateSkillType::Dash), tom->privateSkills->dashSkillData);
    EXPECT_EQ(tom->dicNextPrivateSkills->at(PrivateSkillType::Dash), tom->privateSkills->dashSkillData);
    EXPECT_FALSE(tom->HasDamage(PrivateSkillType::Dash));
}

// Delivering the same stats again neither rebuilds the entries nor raises the health a second
// time. UpgradeLevel does replace the entries, so a pointer taken from a table before an upgrade
// keeps showing the old level.
TEST_F(TomAtLevel2, TablesAreBuiltOnceAndUpgradesReplaceThem) {
    // Holding the entry lets the check below compare identity; equal numbers alone would not
    // reveal a rebuild.
    auto bomb = tom->dicCommonSkills->at(CommonSkillType::bomb);
    tom->SetGsStatsConfig(serverStats);  // a second delivery keeps the existing entries
    EXPECT_EQ(tom->dicCommonSkills->at(CommonSkillType::bomb), bomb);
    EXPECT_EQ(tom->GetHealth(), 1100);  // already at level 2

    EXPECT_TRUE(tom->UpgradeLevel());
    EXPECT_EQ(tom->Level(), 3);
    EXPECT_EQ(tom->GetHealth(), 1320);  // what GetNextHealth promised
    EXPECT_EQ(tom->dicCommonSkills->at(CommonSkillType::bomb)->damage, 120);
    EXPECT_EQ(tom->dicNextCommonSkills->at(CommonSkillType::bomb)->damage, 130);
    EXPECT_EQ(tom->GetDamage(), 160 + 70 + 24);
    // The next table now stands at level 4: bomb 130 + 40, long gun 65 + 10, shotgun 20 + 4.
    EXPECT_EQ(tom->GetNextDamage(), 170 + 75 + 24);

    tom->UpgradeLevel();  // compounds on the raised health: 1320 + 396
    EXPECT_EQ(tom->GetHealth(), 1716);
    // Weapon damage is worked out from the base record and does not compound as health does: 50 +
    // 30 % of 50 = 65 at level 4.
    EXPECT_EQ(tom->dicCommonSkills->at(CommonSkillType::longGun)->damage, 65);
    EXPECT_EQ(tom->dicNextCommonSkills->at(CommonSkillType::longGun)->damage, 70);
    EXPECT_EQ(tom->commonSkills->GetCommonSkillData(HeroType::Tom)->BombSkill()->damage, 100);  // content untouched
}

// Clone is shallow. An upgrade or added cards on the copy therefore show in the original, while
// hasData is a value held by each model.
TEST_F(TomAtLevel2, ClonesShareStatsAccountRecordAndTables) {
    std::shared_ptr<HeroDataModel> copy = tom->Clone();
    copy->UpgradeLevel();
    EXPECT_EQ(tom->Level(), 3);
    EXPECT_EQ(tom->GetHealth(), 1320);
    EXPECT_EQ(serverStats->health, 1320);
    EXPECT_EQ(tom->dicCommonSkills, copy->dicCommonSkills);
    EXPECT_EQ(tom->GetDamage(), 160 + 70 + 24);
    copy->AddHeroCard(7);
    EXPECT_EQ(tom->gsData->heroCard, 7);
    tom->hasData = true;
    copy->SetLocked();  // the owned flag is the copy's own
    EXPECT_TRUE(tom->hasData);
}

// The totals come back through reference parameters and are overwritten by the next call, so each
// one is checked right after its own table.
TEST_F(TomAtLevel2, TextTables) {
    float total = 0, upgrade = 0;
    EXPECT_EQ(tom->GetDicHealthData(2, total).rows(), (std::vector<TextTable::Row>{{"Health", "1100"}}));
    EXPECT_FLOAT_EQ(total, 1100);
    // Asking for level 3 leaves the model at level 2, as the 1100 in the next row shows.
    EXPECT_EQ(*tom->GetDicHealthData(3, total).Find("Health"), "1320");
    EXPECT_EQ(tom->GetDicUpgradeHealthData(total, upgrade).rows(), (std::vector<TextTable::Row>{{"Health", "1100 + 220"}}));
    EXPECT_FLOAT_EQ(total, 1100);
    EXPECT_FLOAT_EQ(upgrade, 220);

    EXPECT_EQ(tom->GetDicDamageData(2, total).rows(),
              (std::vector<TextTable::Row>{{"BOMB", "150"}, {"LONGGUN", "65"}, {"SHORTGUN", "24"}}));
    EXPECT_FLOAT_EQ(total, 239);
    EXPECT_EQ(tom->GetDicUpgradeDamageData(total, upgrade).rows(),
              (std::vector<TextTable::Row>{{"BOMB", "150 + 10"}, {"LONGGUN", "65 + 5"}, {"SHORTGUN", "24 + 0"}}));
    EXPECT_FLOAT_EQ(total, 239);
    // The gains add up to 10 + 5 + 0; the shotgun has a growth of 0 %.
    EXPECT_FLOAT_EQ(upgrade, 15);

    // No damage but a range: the dash joins the speed table.
    EXPECT_EQ(tom->GetDicSpeedData(total).rows(), (std::vector<TextTable::Row>{{"Speed", "4.5"}, {"DASH", "6"}}));
    // The speed total is a sum, 4.5 + 6, but the range total below is a mean, (8 + 10 + 6) / 3 =
    // 8.
    EXPECT_FLOAT_EQ(total, 10.5f);
    EXPECT_EQ(tom->GetDicRangeData(total).rows(),
              (std::vector<TextTable::Row>{{"BOMB", "8"}, {"LONGGUN", "10"}, {"SHORTGUN", "6"}}));
    EXPECT_FLOAT_EQ(total, 8);
}

TEST_F(TomAtLevel2, AttributesByStat) {
    // Flattens each attribute to "type:name", so that one comparison covers kind, label and order.
    auto names = [&](StatType stat) {
        std::vector<std::string> out;
        for (const auto& a : tom->GetAttributes(stat, &icons)) out.push_back(ToString(a->Type) + ":" + a->Name);
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(StatType::Health), (Names{"Stat_Health:Health"}));
    EXPECT_EQ(names(StatType::Damage), (Names{"Stat_Damage:bomb", "Stat_Damage:longGun", "Stat_Damage:shortgun"}));
    EXPECT_EQ(names(StatType::Speed), (Names{"Stat_Speed:Speed"}));
    EXPECT_EQ(names(StatType::Range), (Names{"Stat_Range:bomb", "Stat_Range:longGun", "Stat_Range:shortgun"}));
    EXPECT_EQ(names(StatType::Bomb),
              (Names{"Weapon_Bomb:Cooldown", "Weapon_Bomb:Damage", "Weapon_Bomb:Range", "Weapon_Bomb:Radius"}));
    EXPECT_EQ(names(StatType::Longgun).size(), 3u);
    EXPECT_EQ(names(StatType::Skill), (Names{"Skill:Cooldown", "Skill:Range"}));
    EXPECT_TRUE(names(StatType::Cooldown).empty());
    auto damage = tom->GetAttributes(StatType::Damage, &icons);
    // The attribute carries the levelled damage without the gold part: 110 here, where the text
    // table shows 150.
    EXPECT_EQ(std::dynamic_pointer_cast<CharacterAttributeData<std::int32_t>>(damage[0])->Data, 110);
}

TEST(HeroDataModel, PrivateDamageCountsInTotalsRowsAndTables) {
    auto chaipa = Model(HeroType::Chaipa, 1, WeaponsOf(HeroType::Chaipa), Skills());
    chaipa->SetGsStatsConfig(Stats(HeroType::Chaipa, 3400, 4.1f, 9));
    EXPECT_TRUE(chaipa->HasDamage(PrivateSkillType::Bull));
    EXPECT_EQ(chaipa->GetDamage(PrivateSkillType::Bull), 500);
    // At level 1 the weapons have no growth yet, so the bomb gives 100 + 40. The charge adds the
    // same 500 at both levels; the next total rises by 10 + 5 from the weapons.
    EXPECT_EQ(chaipa->GetDamage(), 140 + 60 + 24 + 500);
    EXPECT_EQ(chaipa->GetNextDamage(), 150 + 65 + 24 + 500);

    float total = 0, upgrade = 0;
    EXPECT_EQ(chaipa->GetDicDamageData(1, total).rows(),
              (std::vector<TextTable::Row>{{"BOMB", "140"}, {"LONGGUN", "60"}, {"SHORTGUN", "24"}, {"BULL", "500"}}));
    EXPECT_FLOAT_EQ(total, 724);
    EXPECT_EQ(*chaipa->GetDicUpgradeDamageData(total, upgrade).Find("BULL"), "500 + 0");
    EXPECT_EQ(chaipa->GetDicSpeedData(total).size(), 1u);  // damage dealt: not a speed figure
    // Damage and range: the charge joins the range table.
    EXPECT_EQ(*chaipa->GetDicRangeData(total).Find("BULL"), "7");
    EXPECT_FLOAT_EQ(total, (8 + 10 + 6 + 7) / 4.0f);
}

TEST(HeroDataModel, RangeTableSkipsASkillWithDamageButNoRange) {
    auto skills = Skills();
    // Skills() has already run InitDic, but the model reads the same shared record, so values
    // written now still count.
    skills->smashSkillData->skillType = PrivateSkillType::Smash;
    skills->smashSkillData->damage = 700;
    skills->smashSkillData->radius = 3.5f;
    auto guzo = Model(HeroType::Guzo, 1, WeaponsOf(HeroType::Guzo), skills);
    guzo->SetGsStatsConfig(Stats(HeroType::Guzo, 3600, 3.8f, 9));
    float total = 0;
    // The radius does not stand in for the missing range: just the three weapons are listed and
    // averaged.
    EXPECT_EQ(guzo->GetDicRangeData(total).size(), 3u);
    EXPECT_FLOAT_EQ(total, 8);
    EXPECT_EQ(*guzo->GetDicDamageData(1, total).Find("SMASH"), "700");
}

TEST(HeroDataModel, WithoutWeaponRecordsTheModelGetsNoTables) {
    LogCapture log;
    // The configuration holds weapons for Tom alone, so the lookup for Jenny finds none.
    auto jenny = Model(HeroType::Jenny, 1, WeaponsOf(HeroType::Tom), Skills());
    auto stats = Stats(HeroType::Jenny, 2600, 4.5f, 8);
    jenny->SetGsStatsConfig(stats);
    EXPECT_TRUE(log.Contains("Missing common skill data of hero type:Jenny"));
    EXPECT_EQ(jenny->statsOfHero, stats);
    EXPECT_TRUE(jenny->dicCommonSkills->empty());
    // Missing weapons leave the private table empty too, although Skills() was supplied. Stats and
    // level upgrades keep working without the tables.
    EXPECT_TRUE(jenny->dicPrivateSkills->empty());
    EXPECT_EQ(jenny->GetDamage(), 0);
    EXPECT_TRUE(jenny->UpgradeLevel());
    EXPECT_EQ(jenny->GetHealth(), 2808);  // 2600 + 8 %
}

}  // namespace
}  // namespace kestrel::test
