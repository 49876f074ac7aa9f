// Private skills and stuns in an offline room.
#include "CombatFixture.h"

#include "combat/BullSkillHandle.h"
#include "combat/CocoItemAffect.h"
#include "combat/CocoSkillHandle.h"
#include "combat/DashSkillHandle.h"
#include "combat/HealAffect.h"
#include "combat/HealSkillHandler.h"
#include "combat/ImmortalAffect.h"
#include "combat/ImmortalSkillHandler.h"
#include "combat/PlayerAffects.h"
#include "combat/SmashItemAffect.h"
#include "combat/SmashLongItemAffect.h"
#include "combat/SmashLongSkillHandle.h"
#include "combat/SmashSkillHandler.h"
#include "combat/SpraySkillHandle.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// At 5 units/s the full 6 units take 1.2 s, so 1.5 s covers the whole dash. The wall is 0.5 deep
// around z = 3.25, which puts its face at 3.0 and the stop at 2.5. The tolerance of 0.15 leaves
// room for one frame of travel, 0.1.
TEST(DashTest, CoversItsRangeAndStopsAtAWall) {
    struct Case {
        const char* name;
        bool wall;
        float expectedZ;  // where the dash ends
    };
    // range 6 at 5 units/s; a wall face at z = 3 stops the hero within the 0.5 probe.
    const Case cases[] = {{"open ground", false, 6.0f}, {"wall ahead", true, 2.5f}};
    for (const Case& c : cases) {
        OfflineBattle b;
        PlayerManager& tom = SpawnHero(b.world, HeroType::Tom, 1001, {0, 0, 0});
        if (c.wall) Wall(b.world, {0, 1, 3.25f}, {6, 2, 0.5f});
        tom.UseSkill(CommonSkillType::default_skill, CommonSkillLevel::none, {0, 1});
        auto* dash = tom.gameObject().GetComponent<DashSkillHandle>();
        EXPECT_TRUE(dash->isDashing) << c.name;
        Steps(b.world, 1.5f);
        EXPECT_FALSE(dash->isDashing) << c.name;
        EXPECT_NEAR(tom.GetPosition().z, c.expectedZ, 0.15f) << c.name;
        EXPECT_NEAR(tom.GetPosition().x, 0, 0.01f) << c.name;
        EXPECT_TRUE(tom.CanMove()) << c.name;
    }
}

TEST(DashTest, StartedFacingAWallStopsOnTheFirstPhysicsStep) {
    OfflineBattle b;
    PlayerManager& tom = SpawnHero(b.world, HeroType::Tom, 1001, {0, 0, 0});
    Wall(b.world, {0, 1, 0.7f}, {6, 2, 0.5f});  // face at 0.45: inside the 0.5 probe
    tom.UseSkill(CommonSkillType::default_skill, CommonSkillLevel::none, {0, 1});
    b.world.Step(0.02f);
    EXPECT_FALSE(tom.gameObject().GetComponent<DashSkillHandle>()->isDashing);
    // One frame at 5 units/s covers 0.1, so the hero may make at most that single move before the
    // probe ends the dash.
    EXPECT_LT(tom.GetPosition().z, 0.11f);
}

// The charge passes two heroes who stand half a unit to either side of its line and misses the one
// 4 units out. Exact health figures matter here: the charge overlaps a hero for several frames,
// and a second hit would show as another 250 lost.
TEST(BullTest, ChargeHitsEachCharacterOnceAndStopsAtAWall) {
    OfflineBattle b;
    PlayerManager& chaipa = SpawnHero(b.world, HeroType::Chaipa, 1001, {0, 0, 0});
    PlayerManager& a = SpawnHero(b.world, HeroType::Tom, 1002, {0.5f, 0, 2});
    PlayerManager& c = SpawnHero(b.world, HeroType::Jenny, 1003, {-0.5f, 0, 3.5f});
    PlayerManager& out = SpawnHero(b.world, HeroType::Copo, 1004, {4, 0, 3});
    Wall(b.world, {0, 1, 5.5f}, {6, 2, 0.5f});
    chaipa.UseSkill(CommonSkillType::default_skill, CommonSkillLevel::none, {0, 1});
    Steps(b.world, 1.5f);
    auto* bull = chaipa.gameObject().GetComponent<BullSkillHandle>();
    EXPECT_FALSE(bull->charge.Running());
    EXPECT_EQ(a.health, kHealth - kSkillDamage);
    EXPECT_EQ(c.health, kHealth - kSkillDamage);
    EXPECT_EQ(out.health, kHealth);
    EXPECT_EQ(chaipa.health, kHealth);
    // The wall's face is at 5.5 - 0.25 = 5.25, well short of the 7 units the charge could cover.
    EXPECT_LT(chaipa.GetPosition().z, 5.3f) << "stopped by the wall before range 7";
    EXPECT_FALSE(bull->affectMgr->gameObject().activeSelf());
    // A hero lists the effect colliders it is touching. The charge must leave that list when it
    // ends, or the victim would keep a reference to an effect no longer in use.
    EXPECT_TRUE(a.listColliders.empty());
    EXPECT_TRUE(chaipa.CanMove());
}

// A skill effect of `type` made at the origin facing +z, and a victim that walks into it
// after `enterAt` seconds: hit or not.
struct Timing {
    const char* name;
    TemplateType type;
    float enterAt;
    bool hit;
};

// The effects are spawned from the pool without a cast, so time counts from the moment they appear
// and not from a hero's fire moment. The caster with id 1001 stands behind the origin, and the
// victim waits 10 units to the side until it is moved in.
TEST(EffectTimingTest, CoCoArmsLateAndSmashLongStrikesEarly) {
    const Timing cases[] = {
        {"CoCo at once", TemplateType::affect_co_co_item, 0.0f,
         true},  // inside from the start: hit once armed
        {"CoCo before arming", TemplateType::affect_co_co_item, 0.1f, true},
        {"CoCo armed", TemplateType::affect_co_co_item, 0.4f, true},
        {"SmashLong in its strike", TemplateType::affect_smash_long_item, 0.1f, true},
        {"SmashLong after its strike", TemplateType::affect_smash_long_item, 0.3f, false},
    };
    for (const Timing& c : cases) {
        OfflineBattle b;
        SpawnHero(b.world, HeroType::Copo, 1001, {0, 0, -5});
        PlayerManager& victim = SpawnHero(b.world, HeroType::Tom, 1002, {10, 0, 3});
        {
            GameObject* o = ObjectPools::Of(b.world)->SpawnObject(c.type, glm::vec3(0.0f));
            // The pooled object carries one of the two components, so one of these branches runs.
            // Pooled effects get their caster, damage and direction only here, after spawning.
            if (auto* coco = o->GetComponent<CocoItemAffect>()) coco->Initiate(1001, kSkillDamage, {0, 0, 1});
            if (auto* smash = o->GetComponent<SmashLongItemAffect>()) {
                smash->InitiateStats(1001, 2, kSkillDamage, 8, {0, 0, 1});
            }
        }
        Steps(b.world, c.enterAt);
        victim.transform().SetPosition({0, 0, 3});
        // Applies to the entries at 0 and 0.1 s. One frame later the effect is at most 0.12 s old,
        // still under kArmSeconds, so the victim is inside it unhurt. The hit has to follow once
        // it arms, without the victim entering again.
        if (c.type == TemplateType::affect_co_co_item && c.enterAt < CocoItemAffect::kArmSeconds) {
            b.world.Step(0.02f);
            EXPECT_EQ(victim.health, kHealth) << c.name << ": harmless in its first 0.15 s";
        }
        // Long enough for a late hit to land and for the effect to end, which is why the victim's
        // collider list is expected to be empty.
        Steps(b.world, 0.9f);
        EXPECT_EQ(victim.health, c.hit ? kHealth - kSkillDamage : kHealth) << c.name;
        EXPECT_TRUE(victim.listColliders.empty()) << c.name;
    }
}

// The strike is 2 wide, 1 to each side of its line, so the hero 3 units aside is missed although
// it stands just as far ahead as the victim.
TEST(SmashLongTest, CastByJubasDealsTheRecordDamageWithoutFraction) {
    OfflineBattle b;
    PlayerManager& jubas = SpawnHero(b.world, HeroType::Jubas, 1001, {0, 0, 0});
    PlayerManager& victim = SpawnHero(b.world, HeroType::Tom, 1002, {0, 0, 5});
    PlayerManager& aside = SpawnHero(b.world, HeroType::Jenny, 1003, {3, 0, 5});
    jubas.UseSkill(CommonSkillType::default_skill, CommonSkillLevel::none, {0, 1});
    Steps(b.world, 1.0f);
    EXPECT_EQ(victim.health, kHealth - kSkillDamage);  // 250.9 in the record
    EXPECT_EQ(aside.health, kHealth);
    EXPECT_EQ(jubas.health, kHealth);
}

// Stuns are kept as separate effects and are not merged into the longest. Both start in the same
// frame, so they end at 0.5 s and 1.0 s.
TEST(StunTest, TwoStunsRunSideBySide) {
    OfflineBattle b;
    PlayerManager& jenny = SpawnHero(b.world, HeroType::Jenny, 1001, {0, 0, 0});
    PlayerManager& victim = SpawnHero(b.world, HeroType::Tom, 1002, {5, 0, 0});
    auto* affects = victim.GetPlayerComponent<PlayerAffects>();
    ASSERT_NE(affects, nullptr);
    int locks = 0, unlocks = 0;
    victim.OnSkillsLocked.Add([&](bool locked) { (locked ? locks : unlocks)++; });
    {
        affects->Stunned(1001, 0.5f);
        affects->Stunned(1001, 1.0f);
    }
    EXPECT_EQ(victim.TimeScale(), 0);
    EXPECT_FALSE(victim.CanMove());
    EXPECT_TRUE(victim.LockRotation());
    Steps(b.world, 0.56f);
    // At 0.56 s the shorter stun has left the list and has given control back in full, although
    // the other one is still running.
    EXPECT_EQ(affects->listAffects.size(), 1u);
    EXPECT_GT(unlocks, 0) << "the shorter stun released the victim once";
    // The remaining stun applies its freeze again on its next update. The victim can therefore be
    // free for a moment between the two, and code that listens to OnSkillsLocked has to cope with
    // an unlock followed by a lock.
    b.world.Step(0.02f);
    EXPECT_EQ(victim.TimeScale(), 0) << "the longer one freezes it again";
    EXPECT_FALSE(victim.CanMove());
    // This brings the clock to 1.08 s, past the end of the longer stun.
    Steps(b.world, 0.5f);
    EXPECT_TRUE(affects->listAffects.empty());
    EXPECT_EQ(victim.TimeScale(), 1);
    EXPECT_TRUE(victim.CanMove());
    EXPECT_FALSE(victim.LockRotation());
    EXPECT_GT(locks, 0);
    (void)jenny;
}

// After 0.2 s the dash has covered about 1 of its 6 units. The later wait outlasts the 0.5 s stun,
// so an unchanged position shows that the dash was ended and not merely paused.
TEST(StunTest, StunEndsADash) {
    OfflineBattle b;
    PlayerManager& tom = SpawnHero(b.world, HeroType::Tom, 1001, {0, 0, 0});
    SpawnHero(b.world, HeroType::Jenny, 1002, {5, 0, 0});
    tom.UseSkill(CommonSkillType::default_skill, CommonSkillLevel::none, {0, 1});
    Steps(b.world, 0.2f);
    { tom.GetPlayerComponent<PlayerAffects>()->Stunned(1002, 0.5f); }
    b.world.Step(0.02f);
    float stoppedAt = tom.GetPosition().z;
    EXPECT_FALSE(tom.gameObject().GetComponent<DashSkillHandle>()->isDashing);
    Steps(b.world, 1.0f);
    EXPECT_NEAR(tom.GetPosition().z, stoppedAt, 1e-3f);
    EXPECT_LT(stoppedAt, 1.5f);
}

// Each private skill reports the figures used to draw its aim, and those it has no use for must be
// 0. Most come from TestSkills, but its spray record sets no spread, so Jenny's 60 is not a
// fixture value.
TEST(SkillStatsTest, AimIndicatorFigures) {
    OfflineBattle b;
    struct Case {
        HeroType hero;
        UIRangeType type;
        float range, radius, spread;
    };
    const Case cases[] = {
        {HeroType::Tom, UIRangeType::direct, 6, 0, 0},    {HeroType::Chaipa, UIRangeType::direct, 7, 0, 0},
        {HeroType::Copo, UIRangeType::direct, 6, 0, 60},  {HeroType::Jubas, UIRangeType::direct, 8, 2, 0},
        {HeroType::Jenny, UIRangeType::direct, 5, 0, 60}, {HeroType::Guzo, UIRangeType::direct, 0, 3, 0},
        {HeroType::Poker, UIRangeType::direct, 0, 0, 0},  {HeroType::Chihiron, UIRangeType::direct, 0, 0, 0},
    };
    int id = 1001;
    for (const Case& c : cases) {
        const int viewId = id++;
        PlayerManager& hero = SpawnHero(b.world, c.hero, viewId, {float(viewId % 10) * 3, 0, 0});
        IPrivateSkillBase* skill = SkillOf(hero).PrivateSkillHandler();
        ASSERT_NE(skill, nullptr) << ToString(c.hero);
        UIRangeType type{};
        // Starting at -1 exposes a figure the skill forgets to write; starting at 0 would pass for
        // the many expected zeros.
        float range = -1, radius = -1, spread = -1;
        skill->GetPrivateSkillStats(type, range, radius, spread);
        EXPECT_EQ(type, c.type);
        EXPECT_FLOAT_EQ(range, c.range) << ToString(c.hero);
        EXPECT_FLOAT_EQ(radius, c.radius) << ToString(c.hero);
        EXPECT_FLOAT_EQ(spread, c.spread) << ToString(c.hero);
        const bool aimed =
            c.hero != HeroType::Guzo && c.hero != HeroType::Poker && c.hero != HeroType::Chihiron;
        EXPECT_EQ(skill->IsUseDirectInput(), aimed) << ToString(c.hero) << ": the self skills are not aimed";
    }
}

// Guzo's smash hurts everyone within its radius around him once (the record's 250.7 deals 250),
// nobody farther, not Guzo; it strikes only in its first 0.25 s and leaves no collider behind.
TEST(SmashTest, HitsEveryoneWithinTheRadiusOnce) {
    OfflineBattle b;
    PlayerManager& guzo = SpawnHero(b.world, HeroType::Guzo, 1001, {0, 0, 0});
    // Distances of 2.0 and 2.5 lie inside the radius of 3, and 4.5 lies outside. The skill is
    // aimed along +z, so the hero at z = -2.5 is behind the caster.
    PlayerManager& near = SpawnHero(b.world, HeroType::Tom, 1002, {2.0f, 0, 0});
    PlayerManager& behind = SpawnHero(b.world, HeroType::Jenny, 1003, {0, 0, -2.5f});
    PlayerManager& far = SpawnHero(b.world, HeroType::Copo, 1004, {0, 0, 4.5f});
    guzo.UseSkill(CommonSkillType::default_skill, CommonSkillLevel::none, {0, 1});
    EXPECT_FALSE(guzo.CanMove()) << "Guzo stops to pound";
    Steps(b.world, 0.75f);                      // Guzo's fire moment is at 0.35 s, the strike lasts 0.25 s
    // The strike ends at 0.35 + 0.25 = 0.60 s and it is now 0.75 s. At a distance of 1 only the
    // timing keeps this hero unhurt.
    far.transform().SetPosition({0, 0, 1.0f});  // walks in after the strike
    // Leaves time for the effect to go back to its pool and for Guzo to be released from the
    // pounding.
    Steps(b.world, 1.0f);
    EXPECT_EQ(near.health, kHealth - kSkillDamage);
    EXPECT_EQ(behind.health, kHealth - kSkillDamage) << "all around, whatever the facing";
    EXPECT_EQ(far.health, kHealth);
    EXPECT_EQ(guzo.health, kHealth);
    EXPECT_TRUE(near.listColliders.empty());
    EXPECT_TRUE(Live<SmashItemAffect>(b.world).empty());
    EXPECT_TRUE(guzo.CanMove());
}

// While immortal Poker takes nothing (weapons, skills, bullets, the zone); the first hit after
// the duration counts again, and a death clears the immunity with the other effects.
TEST(ImmortalTest, NoDamageForTheDurationThenDamageAgain) {
    OfflineBattle b;
    PlayerManager& poker = SpawnHero(b.world, HeroType::Poker, 1001, {0, 0, 0});
    SpawnHero(b.world, HeroType::Tom, 1002, {10, 0, 0});
    int blocked = 0;
    poker.OnDamageBlocked.Add([&](DamageSource) { ++blocked; });
    poker.UseSkill(CommonSkillType::default_skill, CommonSkillLevel::none, {0, 0});
    EXPECT_TRUE(poker.CanMove()) << "casting on itself does not stop the hero";
    Steps(b.world, 0.3f);  // past the fire moment
    ASSERT_TRUE(poker.IsDamageImmune());
    {
        auto& affects = poker.GetPlayerComponent<PlayerAffects>()->listAffects;
        ASSERT_EQ(affects.size(), 1u);
        auto* immortal = dynamic_cast<ImmortalAffect*>(affects[0].get());
        ASSERT_NE(immortal, nullptr);
        EXPECT_TRUE(immortal->shield) << "the shield shows";
    }
    // A blocked hit still returns true: the result says that the hit was accepted, not that health
    // was lost. Callers that need the difference have OnDamageBlocked, which fires for each of the
    // four sources tried here.
    EXPECT_TRUE(poker.ReceivedDamage(DamageSource::Weapon(1002, CommonSkillType::bomb), 400));
    poker.ReceivedBulletDamage(300, 1002, 3);
    poker.ReceivedDamage(DamageSource::Skill(1002), 300);
    poker.ReceivedDamage(DamageSource::Zone(), 50);
    EXPECT_EQ(poker.health, kHealth);
    EXPECT_EQ(blocked, 4);
    // This is 2.1 s after the cast and the next check is at 2.3 s. Immunity that lasts past 2.0 s
    // shows that the duration counts from the fire moment, not from the cast.
    Steps(b.world, kImmortalSeconds - 0.2f);
    EXPECT_TRUE(poker.IsDamageImmune()) << "still within the duration";
    Steps(b.world, 0.2f);
    EXPECT_FALSE(poker.IsDamageImmune());
    poker.ReceivedDamage(DamageSource::Weapon(1002, CommonSkillType::bomb), 400);
    EXPECT_EQ(poker.health, kHealth - 400);

    poker.UseSkill(CommonSkillType::default_skill, CommonSkillLevel::none, {0, 0});
    Steps(b.world, 0.3f);
    ASSERT_TRUE(poker.IsDamageImmune());
    // Called on the effects part alone while the hero lives and most of the duration is left, so
    // only the clearing can have ended the immunity.
    poker.GetPlayerComponent<PlayerAffects>()->OnPlayerDead();
    EXPECT_FALSE(poker.IsDamageImmune()) << "cleared effects give the immunity back";
}

// Chihiron heals the record's health per second for its seconds, once a second and the rest at
// the end (150, 300, then 375 in all), never above the maximum; a full bar takes nothing.
TEST(HealingTest, HealsPerSecondUpToTheTotalAndNeverAboveTheMaximum) {
    struct Case {
        const char* name;
        int damage;             // taken first
        int at1s, at2s, atEnd;  // health missing afterwards
    };
    // The ticks add 150, 150 and, for the last half second, 75. The deep wound goes 1000, 850,
    // 700, 625. The shallow one goes from 200 to 50, and then the second tick is cut to the 50
    // still missing.
    const Case cases[] = {
        {"deep wound", 1000, 850, 700, 625},
        {"shallow wound", 200, 50, 0, 0},
        {"full health", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        OfflineBattle b;
        PlayerManager& chihiron = SpawnHero(b.world, HeroType::Chihiron, 1001, {0, 0, 0});
        if (c.damage)
            chihiron.ReceivedDamage(DamageSource::Weapon(1002, CommonSkillType::bomb),
                                    std::int16_t(c.damage));
        // Sums what the heal effect reports, which is the health really gained: 375, 200 and 0 for
        // the three cases. PlayerManager::AddHealth differs in this, as it shows the full amount
        // even on a full bar.
        int healed = 0;
        CharacterLinks::Of(b.world).OnHealNumber.Add(
            [&](PlayerManager&, std::int32_t amount) { healed += amount; });
        chihiron.UseSkill(CommonSkillType::default_skill, CommonSkillLevel::none, {0, 0});
        auto& affects = chihiron.GetPlayerComponent<PlayerAffects>()->listAffects;
        // Steps until the effect exists, for at most 1 s, so that the times below count from the
        // start of the healing and do not depend on when in the cast it fires. Even at full health
        // the effect has to appear.
        for (int i = 0; i < 50 && affects.empty(); ++i) b.world.Step(0.02f);  // the fire moment
        ASSERT_EQ(affects.size(), 1u) << c.name;
        // The extra 0.04 s puts each check two frames after a tick. The checks fall at 1.04, 2.04
        // and 3.04 s, the last one well after the end at 2.5 s.
        Steps(b.world, 1.04f);
        EXPECT_EQ(kHealth - chihiron.health, c.at1s) << c.name;
        Steps(b.world, 1.0f);
        EXPECT_EQ(kHealth - chihiron.health, c.at2s) << c.name;
        Steps(b.world, 1.0f);
        EXPECT_EQ(kHealth - chihiron.health, c.atEnd) << c.name;
        EXPECT_EQ(healed, c.damage - c.atEnd) << c.name << ": only what was added is shown";
        EXPECT_TRUE(chihiron.GetPlayerComponent<PlayerAffects>()->listAffects.empty()) << c.name;
        EXPECT_EQ(chihiron.ItemCount(ItemType::hp), 0) << c.name << ": no health pack is used";
    }
}

}  // namespace
}  // namespace kestrel::test
