// The character's parts on their own, without a world.
#include "character/CharacterConcealment.h"
#include "character/CharacterItems.h"
#include "character/CharacterVitals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::test {
namespace {

TEST(CharacterVitals, DamageStopsAtZeroAndSaysWhenTheCharacterFalls) {
    struct Case {
        std::int32_t start;
        std::int16_t damage;
        std::int32_t health;
        bool falls;
    };
    // The result tells whether health is zero afterwards, not whether this blow changed it: 0
    // damage at 0 health still reports a fall. 150 from 100 stops at 0 instead of -50, and a
    // negative damage adds, 50 + 20 = 70.
    for (const Case& c : std::vector<Case>{{100, 30, 70, false},
                                           {100, 99, 1, false},
                                           {100, 100, 0, true},
                                           {100, 150, 0, true},
                                           {0, 0, 0, true},
                                           {50, -20, 70, false}}) {
        CharacterVitals v;
        v.health = c.start;
        EXPECT_EQ(v.TakeDamage(c.damage), c.falls) << c.start << " - " << c.damage;
        EXPECT_EQ(v.health, c.health) << c.start << " - " << c.damage;
    }
}

TEST(CharacterVitals, HealingStopsAtTheMaximumAndDeathCountsOnce) {
    CharacterVitals v;
    v.health = 900;
    v.Heal(200, 1000);
    EXPECT_EQ(v.health, 1000);
    v.health = 100;
    v.Heal(200, 1000);
    EXPECT_EQ(v.health, 300);
    EXPECT_TRUE(v.MarkDead());
    EXPECT_TRUE(v.IsDead);
    // Only the first call returns true, so a caller that acts on the result handles the death
    // once.
    EXPECT_FALSE(v.MarkDead());
}

TEST(CharacterVitals, OutsideTheMapDamageComesOnceAPeriodAndReturningResetsTheCount) {
    CharacterVitals v;
    v.LeaveMap();
    EXPECT_TRUE(v.IsOutsideMap);
    std::string ticks;
    // Two frames of 0.5 s fill the count; the third finds it full, reports damage and starts again
    // from zero without adding its own time. Damage therefore comes every third frame.
    for (int frame = 0; frame < 7; ++frame) ticks += v.TickOutside(0.5f) ? 'D' : '.';
    EXPECT_EQ(ticks, "..D..D.");  // on the frame after the count reached the period
    v.ReturnToMap();
    EXPECT_FALSE(v.IsOutsideMap);
    EXPECT_EQ(v.timeCountDealDamageOutside, 0);
    v.LeaveMap();
    ticks.clear();
    // The seventh frame above had left 0.5 s in the count. If returning did not clear it, this
    // stay would give ".D." and hurt a frame too early.
    for (int frame = 0; frame < 3; ++frame) ticks += v.TickOutside(0.5f) ? 'D' : '.';
    EXPECT_EQ(ticks, "..D");
}

TEST(CharacterItems, AtMostThreeOfATypeAndUsingTakesOneOut) {
    CharacterItems items;
    EXPECT_EQ(items.Count(ItemType::hp), 0);
    EXPECT_FALSE(items.Use(ItemType::hp));
    // Add returns the count after the attempt, so a refused item shows as an unchanged 3.
    EXPECT_EQ(items.Add(ItemType::hp), 1);
    EXPECT_EQ(items.Add(ItemType::hp), 2);
    EXPECT_TRUE(items.CanTake(ItemType::hp));
    EXPECT_EQ(items.Add(ItemType::hp), 3);
    EXPECT_FALSE(items.CanTake(ItemType::hp));
    EXPECT_EQ(items.Add(ItemType::hp), 3) << "a fourth is not kept";
    EXPECT_TRUE(items.CanTake(ItemType::mischief)) << "each type counts on its own";
    EXPECT_TRUE(items.Use(ItemType::hp));
    EXPECT_EQ(items.Count(ItemType::hp), 2);
    EXPECT_TRUE(items.CanTake(ItemType::hp));
    EXPECT_TRUE(items.Use(ItemType::hp));
    EXPECT_TRUE(items.Use(ItemType::hp));
    // With none left, Use refuses and the count stays at 0 instead of going negative.
    EXPECT_FALSE(items.Use(ItemType::hp));
    EXPECT_EQ(items.Count(ItemType::hp), 0);
}

TEST(CharacterConcealment, ASeenCharacterCannotHideAndIsRevealedWhenSeen) {
    CharacterConcealment c;
    EXPECT_TRUE(c.CanHide());
    c.Hide();
    EXPECT_FALSE(c.CanHide()) << "already hidden";
    EXPECT_FALSE(c.SetSeen(false));
    // SetSeen only reports that a reveal is due; the caller has to call Reveal. Being seen is kept
    // apart from being hidden, so it outlasts the reveal and goes on blocking CanHide.
    EXPECT_TRUE(c.SetSeen(true)) << "seen while hidden: reveal";
    c.Reveal();
    EXPECT_FALSE(c.isInvisible);
    EXPECT_FALSE(c.CanHide()) << "still seen";
    EXPECT_FALSE(c.SetSeen(true)) << "seen but not hidden: nothing to reveal";
    c.SetSeen(false);
    EXPECT_TRUE(c.CanHide());
}

}  // namespace
}  // namespace kestrel::test
