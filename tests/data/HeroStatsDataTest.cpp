/*
 * Pins down how a stats record grows with the level and how it is offered as attributes.
 * UpdateStats adds a percentage of the current health for each level above 1 and remembers the
 * level, so an equal or lower level changes nothing. As the raised health replaces the base, the
 * result depends on the steps taken and not just on the level reached.
 */
#include "data/CharacterAttributeData.h"
#include "data/HeroStatsData.h"
#include "HeroFixtures.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

TEST(HeroStatsData, HealthGrowsByPercentPerLevelAboveOneRoundedHalfToEven) {
    struct Case {
        int health, increase, storedLevel, level, expected;
    };
    // The gain is health * increase % * (level - 1). In the last row that is 8 % * 9 = 72 % of
    // 3000, or 2160.
    for (const Case& c : {Case{1000, 10, -1, 1, 1000},   // a new record at level 1 keeps its base
                          Case{1000, 10, -1, 3, 1200},
                          Case{1000, 10, 5, 3, 1000},    // below the stored level: no change
                          Case{1000, 10, 3, 3, 1000},    // equal: no change
                          Case{25, 10, -1, 2, 27},       // +2.5 rounds to 2
                          Case{35, 10, -1, 2, 39},       // +3.5 rounds to 4
                          Case{3000, 8, -1, 10, 5160}}) {
        HeroStatsData s;
        s.health = c.health;
        s.increaseByLevel = c.increase;
        s.level = c.storedLevel;
        s.UpdateStats(c.level);
        EXPECT_EQ(s.health, c.expected) << c.health << " at " << c.level;
        // The stored level does not fall: a record at 5 stays at 5 when asked for 3.
        EXPECT_EQ(s.level, std::max(c.storedLevel, c.level));
    }
}

TEST(HeroStatsData, GrowthCompoundsOnTheRaisedHealth) {
    HeroStatsData s;
    s.health = 1000;
    s.increaseByLevel = 10;
    s.UpdateStats(2);
    EXPECT_EQ(s.health, 1100);
    // This step counts both levels above 1 again, not just the one gained: 20 % of 1100 = 220.
    s.UpdateStats(3);
    EXPECT_EQ(s.health, 1320);  // not 1200: the growth applies to 1100
}

TEST(HeroStatsData, CloneIsIndependentAndAttributesCarryHealthAndSpeed) {
    auto s = Stats(HeroType::Tom, 1000, 4.5f, 10);
    auto copy = s->Clone();
    // A single jump to level 3 adds 20 % of the base once, giving 1200 instead of the 1320 reached
    // in two steps.
    copy->UpdateStats(3);
    EXPECT_EQ(s->health, 1000);
    EXPECT_EQ(copy->health, 1200);

    NamedIcons icons;
    // The cast also checks the value type: health is carried as a 32-bit integer, speed as a
    // float.
    auto health = std::dynamic_pointer_cast<CharacterAttributeData<std::int32_t>>(
        s->GetCharacterAttribute(CharacterAttributeType::Stat_Health, &icons));
    ASSERT_TRUE(health);
    EXPECT_EQ(health->Data, 1000);
    EXPECT_EQ(health->Name, "Health");
    EXPECT_EQ(health->Icon.key, "stat:Health");
    auto speed = std::dynamic_pointer_cast<CharacterAttributeData<float>>(
        s->GetCharacterAttribute(CharacterAttributeType::Stat_Speed, &icons));
    ASSERT_TRUE(speed);
    EXPECT_FLOAT_EQ(speed->Data, 4.5f);
    EXPECT_EQ(speed->DataType, "float");
    // A stat that the record does not carry gives a null pointer, so a caller has to check the
    // result.
    EXPECT_EQ(s->GetCharacterAttribute(CharacterAttributeType::Stat_Damage, &icons), nullptr);
}

}  // namespace
}  // namespace kestrel::test
