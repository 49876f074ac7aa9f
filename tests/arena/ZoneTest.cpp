/*
 * Runs the shrinking zone inside an offline battle and checks its range over time, who counts as
 * inside, the damage to a hero left outside and the bright edge drawn around it. Initiate() fixes
 * the centre and starting range, and stepping the world then shrinks it. The last test needs no
 * battle: it checks that the scale chosen for a map lets the zone cover it from the start.
 */
#include "ArenaFixtures.h"
#include "arena/ArenaSceneBuilder.h"
#include "arena/MapScaler.h"
#include "arena/ZoneEdgeRenderer.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace kestrel::test {
namespace {

struct Zone : OfflineBattle {
    MapScaler* zone = nullptr;
    void SetUp() override {
        // The base set-up comes first, since the zone is built into the active scene of its world.
        OfflineBattle::SetUp();
        zone = &MapScaler::Build(world.scenes().activeScene(), 1.0f);
    }
};

TEST_F(Zone, StartsLargerForAFarCentreAndShrinksLinearly) {
    zone->Initiate({8, 0, -6});
    EXPECT_FLOAT_EQ(zone->MAX_SCALE, 21.0f);
    EXPECT_FLOAT_EQ(zone->GetMapRange(), 21.0f);
    EXPECT_FLOAT_EQ(zone->SECOND_TIME_DURATION, 300.0f);
    Step(world, 150.0f, 0.05f);
    // Halfway through the 300 s: 21 * (1 - 150 / 300) = 10.5.
    EXPECT_NEAR(zone->progress, 10.5f, 0.01f);
    EXPECT_NEAR(zone->outlineMask->transform().localScale().x, 10.5f, 0.01f);
    EXPECT_FLOAT_EQ(zone->outline->transform().localScale().x, 21.0f) << "the ring keeps its start size";
    EXPECT_TRUE(zone->isActive);
    Step(world, 150.0f, 0.05f);
    EXPECT_FALSE(zone->isActive);
    EXPECT_NEAR(zone->progress, zone->MIN_SCALE, 0.01f);
}

TEST_F(Zone, ContainsEverythingUntilItStartsThenOnlyTheInside) {
    EXPECT_TRUE(zone->IsContain({500, 0, 500}));
    // The root's scale multiplies the range: 20 at scale 1 becomes 100 here.
    zone->transform().SetLocalScale(glm::vec3(5.0f));
    zone->Initiate({0, 0, 0});
    EXPECT_FLOAT_EQ(zone->GetMapRange(), 100.0f);
    EXPECT_TRUE(zone->IsContain({99, 0, 0}));
    // Both coordinates are below 100, but the distance is about 100.4, so this tells a circle from
    // a square.
    EXPECT_FALSE(zone->IsContain({70, 0, 72}));
}

TEST_F(Zone, ACharacterLeftOutsideTakesTheZoneDamageAtOnceAndEverySecond) {
    PlayerManager& hero = MakeHero(world, {19, 0}, 1001, false);
    const int d = hero.damageOutsizeMap;  // the settings' DAMAGE_OUTLINE_MAP
    zone->Initiate({0, 0, 0});            // radius 20, shrinking 1 unit every 15 s
    // The hero's body (radius 0.45) leaves the circle when r < 18.55, at 21.75 s.
    Step(world, 21.5f);
    EXPECT_EQ(hero.health, 1000);
    EXPECT_FALSE(hero.IsOutsideMap);
    Step(world, 0.5f);
    EXPECT_TRUE(hero.IsOutsideMap);
    EXPECT_EQ(hero.health, 1000 - d);
    // Now at 24.1 s: one hit on leaving at about 21.75 s and two more a second apart make three;
    // the next would fall near 24.75 s.
    Step(world, 2.1f);
    EXPECT_EQ(hero.health, 1000 - 3 * d);

    Place(hero, {5, 0});  // back inside: no more damage
    Step(world, 3.0f);
    EXPECT_FALSE(hero.IsOutsideMap);
    EXPECT_EQ(hero.health, 1000 - 3 * d);
}

TEST_F(Zone, TheBrightEdgeShowsOnlyOnceStartedAndStandsOnTheCurrentRange) {
    zone->SetZoneVisible(false);
    ASSERT_TRUE(zone->edge);
    auto* edge = zone->edge->GetComponent<ZoneEdgeRenderer>();
    ASSERT_NE(edge, nullptr);
    EXPECT_FALSE(edge->drawn());
    zone->transform().SetLocalScale(glm::vec3(5.0f));
    zone->Initiate({8, 0, -6});
    zone->SetZoneVisible(true);
    EXPECT_TRUE(edge->drawn());
    EXPECT_EQ(zone->edge->transform().position(), glm::vec3(8, zone->OFFER_Y, -6));
    // Started at opposite ends, so that the samples below pull them apart to the real extremes.
    float low = 1, high = 0;
    for (int i = 0; i < 60; ++i) {
        Step(world, 1.0f / 30, 1.0f / 30);
        low = std::min(low, edge->glow);
        high = std::max(high, edge->glow);
        EXPECT_NEAR(edge->radius, zone->GetMapRange(), 1e-3f);
    }
    EXPECT_LT(low, 0.2f) << "the edge pulses";
    EXPECT_GT(high, 0.8f);
    Step(world, 150.0f, 0.05f);
    EXPECT_NEAR(edge->radius, zone->GetMapRange(), 1e-3f);
    // 105 * (1 - 152 / 300) is about 51.8.
    EXPECT_NEAR(edge->radius, 5 * 21 * (1 - 152.0f / 300), 0.2f);  // 2 s + 150 s into 300 s
}

TEST(ZoneScale, TheStartingRangeReachesEveryCornerFromAnyCentre) {
    GameSceneMap map;
    map.width = 140;
    map.depth = 140;
    const float scale = ArenaSceneBuilder::ZoneScaleFor(map, 10.0f);
    // Worst case: a centre at (10, 10) and the far corner (-70, -70), starting radius 20.
    const float needed = std::sqrt(80.0f * 80.0f * 2);
    // The need is about 113.1, so the scale must lie between about 5.66 and 5.94.
    EXPECT_GE(20.0f * scale, needed);
    EXPECT_LE(20.0f * scale, needed * 1.05f) << "not much larger than the map needs";
}

}  // namespace
}  // namespace kestrel::test
