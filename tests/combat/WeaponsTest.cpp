// Weapons fired by heroes in an offline room: pellets, bullets, the bomb's flight and blast.
#include "CombatFixture.h"

#include "combat/BombAffect.h"
#include "combat/BombItem.h"
#include "combat/BoomSkillHandler.h"
#include "combat/GunBulletItem.h"
#include "combat/LongGunSkillHandler.h"
#include "combat/ShortGunSkillHandler.h"
#include "combat/ShortgunBulletItem.h"
#include "character/PlayerMischief.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrel::test {
namespace {

// Yaw in degrees, measured from +z towards +x: a forward of (0, 0, 1) gives 0 and (1, 0, 0) gives
// 90. The atan2 result lies between -180 and 180, so headings on either side of straight back
// would not sort next to each other.
float Heading(const Transform& t) {
    glm::vec3 f = t.forward();
    return std::atan2(f.x, f.z) * 57.29578f;
}

// The offsets for a 30 degree spread are 6 apart, 30 / 5, and start on the +15 edge. Five of them
// end at -9, so the -15 edge stays empty. Around the aim of 90 that gives 105 down to 81.
TEST(ShotgunTest, FivePelletsFanOutAsymmetricallyWithPelletIds) {
    EXPECT_EQ(ShortGunSkillHandler::PelletAngles(0, 30), (std::vector<float>{15, 9, 3, -3, -9}));

    OfflineBattle b;
    PlayerManager& shooter = SpawnHero(b.world, HeroType::Tom, 1001, {0, 0, 0});
    shooter.SetActiveSkill(CommonSkillType::shortgun, CommonSkillLevel::common);
    shooter.UseSkill(CommonSkillType::shortgun, CommonSkillLevel::common, {1, 0});  // heading 90
    // Long enough for the shot to have left the gun, short enough for the pellets to be still in
    // flight, since the lookup below needs them live.
    Steps(b.world, 0.3f);

    auto pellets = Live<ShortgunBulletItem>(b.world);
    ASSERT_EQ(pellets.size(), 5u);
    std::vector<float> headings;
    std::vector<int> ids;
    for (auto* p : pellets) {
        headings.push_back(Heading(p->transform()));
        ids.push_back(p->bulletId);
        EXPECT_EQ(p->damage, kPelletDamage);
        EXPECT_EQ(p->GetMasterId(), 1001);
    }
    // Sorted because the order in which the live pellets are found is no part of the check. The
    // two lists are sorted apart, so nothing here ties a given id to a given heading.
    std::sort(headings.begin(), headings.end());
    std::sort(ids.begin(), ids.end());
    // 90 - 15 + 6k for k = 1..5: nothing on the left edge (75), one on the right (105).
    std::vector<float> expected{81, 87, 93, 99, 105};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(headings[i], expected[i], 0.01f) << i;
    EXPECT_EQ(ids, (std::vector<int>{1001, 1002, 1003, 1004, 1005}));
}

TEST(ShotgunTest, FivePelletsOnOneEnemyDealFiveTimesTheDamage) {
    OfflineBattle b;
    PlayerManager& shooter = SpawnHero(b.world, HeroType::Tom, 1001, {0, 0, 0});
    PlayerManager& victim = SpawnHero(b.world, HeroType::Jenny, 1002, {0, 0, 1.8f});
    shooter.SetActiveSkill(CommonSkillType::shortgun, CommonSkillLevel::common);
    shooter.UseSkill(CommonSkillType::shortgun, CommonSkillLevel::common, {0, 1});
    Steps(b.world, 1.0f);
    EXPECT_EQ(victim.health, kHealth - 5 * kPelletDamage);
    EXPECT_TRUE(Live<ShortgunBulletItem>(b.world).empty());
}

// At speed 25 a range of 10 is used up after 10 / 25 = 0.4 s, so the test looks just before, at
// 0.38 s, and just after, at 0.42 s. The bullet is created through the handler directly, which
// starts the clock at launch without any delay from using the skill.
TEST(LongGunTest, BulletOfRangeTenFliesForPointFourSeconds) {
    OfflineBattle b;
    auto* handler = SpawnHero(b.world, HeroType::Tom, 1001, {0, 0, 0}).gameObject().GetComponent<LongGunSkillHandler>();
    handler->SetActive(CommonSkillLevel::gold);
    { handler->CreateItemAffect(1001, {0, 1, 0}, {0, 1}); }
    auto bullets = Live<GunBulletItem>(b.world);
    ASSERT_EQ(bullets.size(), 1u);
    GunBulletItem* bullet = bullets[0];
    EXPECT_EQ(bullet->damage, kLongGunDamage + 40);  // gold bonus
    // The handler keeps an entry for a bullet in flight and must drop it when the bullet expires,
    // which the last line of the test checks.
    EXPECT_EQ(handler->dicBullets.size(), 1u);
    Steps(b.world, 0.38f);
    ASSERT_TRUE(bullet->gameObject().activeSelf());
    // 25 x 0.38 = 9.5 along the aim.
    EXPECT_NEAR(bullet->transform().position().z, 25 * 0.38f, 0.05f);
    // The bullet sinks slightly, 0.05 per second: 1 - 0.019 = 0.981. The tolerance of 0.001 is
    // tight enough to tell this from level flight.
    EXPECT_NEAR(bullet->transform().position().y, 1 - 0.05f * 0.38f, 1e-3f);
    Steps(b.world, 0.04f);
    // The pointer is still read after the bullet has expired, so a spent bullet has to be switched
    // off and not destroyed.
    EXPECT_FALSE(bullet->gameObject().activeSelf());
    EXPECT_TRUE(handler->dicBullets.empty());
}

// After 0.2 s a free bullet would be at z = 25 x 0.2 = 5, beyond the wall and the 4.5 limit, and
// still have half its flight left. Being inactive this early therefore comes from the wall and not
// from the range running out.
TEST(LongGunTest, BulletStopsAtAWallAndLeavesAHitEffect) {
    OfflineBattle b;
    auto* handler = SpawnHero(b.world, HeroType::Tom, 1001, {0, 0, 0}).gameObject().GetComponent<LongGunSkillHandler>();
    handler->SetActive(CommonSkillLevel::common);
    Wall(b.world, {0, 1, 4}, {6, 2, 0.5f});
    { handler->CreateItemAffect(1001, {0, 1, 0}, {0, 1}); }
    GunBulletItem* bullet = Live<GunBulletItem>(b.world).at(0);
    Steps(b.world, 0.2f);
    EXPECT_FALSE(bullet->gameObject().activeSelf());
    EXPECT_LT(bullet->transform().position().z, 4.5f);
    const Template* hit = TemplateRegistry::Find("Fx_BulletHit");
    ASSERT_NE(hit, nullptr);
    // Exactly one effect: a second one would mean that the same impact was handled twice.
    EXPECT_EQ(b.world.pools().spawnedCount(hit->name), 1u);
}

TEST(AimTest, ZeroDirectionAimsAtTheAutoTarget) {
    // Stands in for target selection with a fixed point. The position is copied in once, so it
    // would not follow a victim that moved.
    struct FixedTarget : Component, IPlayerAutoTarget {
        glm::vec3 at{0.0f};
        std::optional<glm::vec3> TargetPosition() const override { return at; }
    };
    OfflineBattle b;
    PlayerManager& shooter = SpawnHero(b.world, HeroType::Tom, 1001, {0, 0, 0});
    PlayerManager& victim = SpawnHero(b.world, HeroType::Jenny, 1002, {3, 0, 3});
    shooter.gameObject().AddComponent<FixedTarget>().at = victim.GetPosition();
    shooter.SetActiveSkill(CommonSkillType::longGun, CommonSkillLevel::common);
    // A zero direction carries no aim, so the shot has to ask the auto-target. The victim stands
    // on the diagonal, at 45 degrees, where a shot along either axis would miss.
    shooter.UseSkill(CommonSkillType::longGun, CommonSkillLevel::common, {0, 0});
    Steps(b.world, 0.6f);
    EXPECT_EQ(victim.health, kHealth - kLongGunDamage);
}

// With p at (1, 0.5, 1) and range 8, an aim of length 0.5 throws 4 units, to z = 5, and its
// forward keeps that length. An auto-target 20 away is cut to 8, giving x = 9, while one 3 away is
// hit exactly. With neither, the facing is used at full range: 1 - 8 = -7. The height stays the
// thrower's 0.5, even where the auto-target is at 0.
TEST(BombTest, ThrowTargetFollowsAimAutoTargetAndFacing) {
    const glm::vec3 p{1, 0.5f, 1};
    struct Case {
        const char* name;
        glm::vec2 direction;
        std::optional<glm::vec3> autoTarget;
        glm::vec3 target;
        glm::vec2 forward;
    };
    const Case cases[] = {
        {"aim scales the range", {0, 0.5f}, std::nullopt, {1, 0.5f, 5}, {0, 0.5f}},
        {"far auto-target: range limit", {0, 0}, glm::vec3{21, 0, 1}, {9, 0.5f, 1}, {1, 0}},
        {"near auto-target: on it", {0, 0}, glm::vec3{1, 0, -2}, {1, 0.5f, -2}, {0, -1}},
        {"nothing: along the facing", {0, 0}, std::nullopt, {1, 0.5f, -7}, {0, -1}},
    };
    for (const Case& c : cases) {
        auto t = BoomSkillHandler::ResolveThrow(p, c.direction, 8, c.autoTarget, {0, -1});
        EXPECT_NEAR(glm::distance(t.target, c.target), 0, 1e-4f) << c.name;
        EXPECT_NEAR(glm::distance(t.forward, c.forward), 0, 1e-4f) << c.name;
    }
}

TEST(BombTest, LaunchSpeedFormula) {
    const float theta = glm::radians(10.0f);
    // v = 1/cos(t) * sqrt(0.5 g d^2 / (y0 - yt + d tan t))
    float expected = 1 / std::cos(theta) * std::sqrt(0.5f * 19.62f * 64 / (1 + 8 * std::tan(theta)));
    // 0.5 x 19.62 x 64 = 627.84, divided by 1 + 8 x 0.176 = 2.41, gives about 260.4. Its root is
    // 16.14, and dividing by cos 10 makes it about 16.39.
    EXPECT_NEAR(BombItem::LaunchSpeed(19.62f, theta, 1, 0, 8), expected, 1e-4f);
    // Here the divisor is 0 - 5 + 0.176, which is negative, so no speed reaches the target at this
    // angle. The result must be 0 and not the NaN of a negative root.
    EXPECT_EQ(BombItem::LaunchSpeed(19.62f, theta, 0, 5, 1), 0);  // a target far above the hand
}

struct Explosion {
    // Null when the limit passed without an explosion, so callers check it before use.
    BombAffect* affect;
    float at;  // seconds after the throw
};

// Steps until the ball's explosion appears.
Explosion RunUntilExplosion(World& world, float limit) {
    float t = 0;
    while (t < limit) {
        // Steps first and looks afterwards, so the reported time is that of the step which brought
        // the blast, accurate to 0.02 s.
        world.Step(0.02f);
        t += 0.02f;
        auto blasts = Live<BombAffect>(world);
        if (!blasts.empty()) return {blasts[0], t};
    }
    return {nullptr, t};
}

TEST(BombTest, BallFliesUnderItsGravityAndExplodesWhereItRests) {
    OfflineBattle b;
    auto* handler = SpawnHero(b.world, HeroType::Tom, 1001, {0, 0, 0}).gameObject().GetComponent<BoomSkillHandler>();
    handler->SetActive(CommonSkillLevel::common);
    { handler->CreateAffectBomb(1001, {0, 1, 0}, {0, 0, 6}, {0, 1}); }
    BombItem* ball = Live<BombItem>(b.world).at(0);
    EXPECT_EQ(ball->gravity, glm::vec3(0, -19.62f, 0));
    // The distance is the full length from hand to target, sqrt(37) = 6.08, and not the 6 along
    // the ground. The speed comes to about 13.44.
    const float v = BombItem::LaunchSpeed(19.62f, glm::radians(10.0f), 1, 0, glm::length(glm::vec3(0, -1, 6)));
    float peak = 1;
    bool landed = false;
    float landedZ = 0;
    for (int i = 0; i < 100 && ball->gameObject().activeSelf(); ++i) {
        b.world.Step(0.02f);
        // The ball may explode during the step just taken. Leaving here keeps its position after
        // that out of the peak and landing readings.
        if (!ball->gameObject().activeSelf()) break;
        peak = std::max(peak, ball->transform().position().y);
        // Only the first contact counts as the landing, because the ball goes on rolling until it
        // explodes.
        if (!landed && ball->IsGrounded()) {
            landed = true;
            landedZ = ball->transform().position().z;
        }
    }
    const float vy = v * std::sin(glm::radians(10.0f));
    // Start height plus vy^2 / 2g: vy is about 2.33, so the ball rises 0.14 to a peak near 1.14.
    // The tolerance covers reading the height only once a step.
    EXPECT_NEAR(peak, 1 + vy * vy / (2 * 19.62f), 0.05f);
    ASSERT_TRUE(landed);
    EXPECT_NEAR(landedZ, 6, 0.5f);
    auto blasts = Live<BombAffect>(b.world);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_GT(blasts[0]->transform().position().z, landedZ);  // it rolled out a little
    EXPECT_NEAR(blasts[0]->transform().position().y, 0, 1e-3f);
    EXPECT_EQ(blasts[0]->damage, kBombDamage);
    // The scale is a diameter, hence twice the radius.
    EXPECT_FLOAT_EQ(blasts[0]->transform().localScale().x, 2.0f * kBombRadius);
}

TEST(BombTest, BallBouncesOffAWall) {
    OfflineBattle b;
    auto* handler = SpawnHero(b.world, HeroType::Tom, 1001, {0, 0, 0}).gameObject().GetComponent<BoomSkillHandler>();
    handler->SetActive(CommonSkillLevel::common);
    Wall(b.world, {0, 1, 3}, {6, 2, 0.5f});
    { handler->CreateAffectBomb(1001, {0, 1, 0}, {0, 0, 6}, {0, 1}); }
    Explosion e = RunUntilExplosion(b.world, 4);
    ASSERT_NE(e.affect, nullptr);
    // The throw aims at z = 6, behind the wall. The wall is 0.5 thick around z = 3, so its near
    // face is at 3 - 0.25 = 2.75, and the ball must come to rest before it.
    EXPECT_LT(e.affect->transform().position().z, 2.75f);
}

// The blast sits at x = 0.5, as far from the thrower as from the near hero. The thrower's full
// health thus shows that the master id spares him, not distance. The far hero, 5.5 away, is out of
// reach.
TEST(BombTest, ExplosionIsQuietThenHurtsEveryoneButTheThrowerOnceThenFades) {
    OfflineBattle b;
    PlayerManager& thrower = SpawnHero(b.world, HeroType::Tom, 1001, {0, 0, 0});
    PlayerManager& near = SpawnHero(b.world, HeroType::Jenny, 1002, {1, 0, 0});
    PlayerManager& far = SpawnHero(b.world, HeroType::Copo, 1003, {6, 0, 0});
    BombAffect* blast = nullptr;
    {
        GameObject* o =
            ObjectPools::Of(b.world)->SpawnObject(TemplateType::affect_bomb_item, glm::vec3(0.5f, 0, 0));
        blast = o->GetComponent<BombAffect>();
        blast->SetUp(1001, kBombRadius, kBombDamage);
    }
    Steps(b.world, 0.26f);
    EXPECT_EQ(near.health, kHealth) << "quiet for 0.3 s";
    EXPECT_FALSE(blast->myCollider->enabled());
    Steps(b.world, 0.1f);
    EXPECT_EQ(near.health, kHealth - kBombDamage);
    Steps(b.world, 0.2f);  // still inside, still in the window
    EXPECT_EQ(near.health, kHealth - kBombDamage);
    EXPECT_EQ(thrower.health, kHealth);
    EXPECT_EQ(far.health, kHealth);
    // About 0.66 s in, the damage window has closed but the object stays active for its fade.
    Steps(b.world, 0.1f);
    EXPECT_FALSE(blast->myCollider->enabled());
    EXPECT_TRUE(blast->gameObject().activeSelf());
    Steps(b.world, 1.0f);
    EXPECT_FALSE(blast->gameObject().activeSelf());
    // A blast that has gone must not linger in the list of a hero who stood inside it.
    EXPECT_TRUE(near.listColliders.empty());
}

TEST(BombTest, ThrownByTheHeroTheWholeWay) {
    OfflineBattle b;
    PlayerManager& thrower = SpawnHero(b.world, HeroType::Tom, 1001, {0, 0, 0});
    PlayerManager& victim = SpawnHero(b.world, HeroType::Jenny, 1002, {0, 0, 5});
    thrower.SetActiveSkill(CommonSkillType::bomb, CommonSkillLevel::silver);
    // The length of the aim scales the range, so 5 / kBombRange throws exactly 5 units, onto the
    // victim. Silver adds 50 to the damage.
    thrower.UseSkill(CommonSkillType::bomb, CommonSkillLevel::silver, {0, 5.0f / kBombRange});
    Steps(b.world, 3.0f);
    EXPECT_EQ(victim.health, kHealth - (kBombDamage + 50));
    EXPECT_EQ(thrower.health, kHealth);
}

// Both halves use one victim. The bullet is spent on the disguise and costs no health, so the
// blast starts from full health and its damage can be checked exactly.
TEST(DisguiseTest, BulletOnlyRemovesItAndExplosionRemovesItAndHurts) {
    OfflineBattle b;
    PlayerManager& shooter = SpawnHero(b.world, HeroType::Tom, 1001, {0, 0, 0});
    PlayerManager& victim = SpawnHero(b.world, HeroType::Jenny, 1002, {0, 0, 3});
    { victim.gameObject().AddComponent<PlayerMischief>().SetPlayerMgr(&victim); }
    auto* gun = shooter.gameObject().GetComponent<LongGunSkillHandler>();
    gun->SetActive(CommonSkillLevel::common);

    {
        victim.ActiveMischief();
        ASSERT_TRUE(victim.IsMischief());
        gun->CreateItemAffect(1001, {0, 1, 0}, {0, 1});
    }
    Steps(b.world, 0.3f);
    EXPECT_FALSE(victim.IsMischief());
    EXPECT_EQ(victim.health, kHealth);
    EXPECT_TRUE(Live<GunBulletItem>(b.world).empty()) << "the bullet is used up";

    {
        victim.ActiveMischief();
        GameObject* o =
            ObjectPools::Of(b.world)->SpawnObject(TemplateType::affect_bomb_item, glm::vec3(0, 0, 3));
        o->GetComponent<BombAffect>()->SetUp(1001, kBombRadius, kBombDamage);
    }
    // Has to outlast the 0.3 s in which a new blast does no harm.
    Steps(b.world, 0.5f);
    EXPECT_FALSE(victim.IsMischief());
    EXPECT_EQ(victim.health, kHealth - kBombDamage);
}

// A weapon may be taken if it is not held yet or if its level is above the held one: with gold in
// hand, silver and a second gold are both refused.
TEST(WeaponTest, PickUpRulesAndCooldownFigures) {
    OfflineBattle b;
    PlayerManager& hero = SpawnHero(b.world, HeroType::Tom, 1001, {0, 0, 0});
    PlayerSkill& skill = SkillOf(hero);
    EXPECT_TRUE(skill.CheckSkillTake(CommonSkillType::longGun, CommonSkillLevel::common));
    // The skill object exists before the weapon is picked up. It just cannot be used yet.
    EXPECT_FALSE(skill.GetActiveSkill(CommonSkillType::longGun)->CanUseSkill());
    hero.SetActiveSkill(CommonSkillType::longGun, CommonSkillLevel::gold);
    EXPECT_FALSE(skill.CheckSkillTake(CommonSkillType::longGun, CommonSkillLevel::silver));
    EXPECT_FALSE(skill.CheckSkillTake(CommonSkillType::longGun, CommonSkillLevel::gold));
    EXPECT_TRUE(skill.CheckSkillTake(CommonSkillType::bomb, CommonSkillLevel::common));
    EXPECT_FALSE(skill.CheckSkillTake(CommonSkillType::default_skill, CommonSkillLevel::gold));
    EXPECT_TRUE(skill.GetActiveSkill(CommonSkillType::longGun)->CanUseSkill());
    EXPECT_FLOAT_EQ(skill.GetCommonSkillCooldown(CommonSkillType::longGun, CommonSkillLevel::none), 0.6f);
    EXPECT_FLOAT_EQ(skill.GetCommonSkillRange(CommonSkillType::bomb, CommonSkillLevel::none), kBombRange);
    EXPECT_EQ(skill.GetAvailableCommonSkills().size(), 3u);

    CommonSkillLevel drop = CommonSkillLevel::none;
    skill.DropCommonSkill(CommonSkillType::longGun, drop);
    EXPECT_EQ(drop, CommonSkillLevel::gold);
    // Reset so that the gold from the first drop cannot pass for the result of the second.
    drop = CommonSkillLevel::none;
    skill.DropCommonSkill(CommonSkillType::shortgun, drop);
    EXPECT_EQ(drop, CommonSkillLevel::common);
}

}  // namespace
}  // namespace kestrel::test
