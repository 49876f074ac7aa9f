// Weapons and skills between clients of one room through the relay: damage applied only by
// the victim's owner and converging on every copy, remote bullet removal, stuns everywhere.
#include "CombatFixture.h"

#include "combat/GunBulletItem.h"
#include "combat/LongGunSkillHandler.h"
#include "combat/PlayerAffects.h"
#include "combat/SmashItemAffect.h"
#include "support/RelayWorlds.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// Two clients joined to one room through the relay, each with its own world. The calls are
// registered while the clients start, before they join, so that messages arriving in the room can
// be dispatched.
class CombatSync : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(net.Start(2, [](RealtimeClient& c) { RegisterCalls(c); }));
        ASSERT_TRUE(net.JoinRoom("combat"));
        for (int i = 0; i < 2; ++i) PrepareCombatWorld(net.world(i));
    }
    // The same character in both worlds.
    std::pair<PlayerManager*, PlayerManager*> Both(HeroType hero, int viewId, glm::vec3 at) {
        // The view id settles who owns the hero: 1001 belongs to world 0 and is a copy in world 1,
        // 2001 the other way round. In the pairs, the suffix 0 or 1 names the world.
        PlayerManager* a = &SpawnHero(net.world(0), hero, viewId, at, false);
        PlayerManager* b = &SpawnHero(net.world(1), hero, viewId, at, false);
        return {a, b};
    }
    RelayWorlds net;
};

TEST_F(CombatSync, BulletDamageIsAppliedByTheVictimsOwnerAndConverges) {
    auto [shooter0, shooter1] = Both(HeroType::Tom, 1001, {0, 0, 0});
    auto [victim0, victim1] = Both(HeroType::Jenny, 2001, {0, 0, 4});
    net.Frames(5);
    ASSERT_TRUE(shooter0->IsMine);
    ASSERT_FALSE(victim0->IsMine);
    shooter0->SetActiveSkill(CommonSkillType::longGun, CommonSkillLevel::common);
    // The victim is owned by world 1, so the hit has to be found there. The shooter's copy in that
    // world must hold the gun before the shot is sent.
    ASSERT_TRUE(
        net.Until([&] { return shooter1->gameObject().GetComponent<LongGunSkillHandler>()->skillIsActive; }));
    shooter0->UseSkill(CommonSkillType::longGun, CommonSkillLevel::common, {0, 1});
    ASSERT_TRUE(net.Until([&] { return victim0->health < kHealth && victim1->health < kHealth; }));
    // The wait above ends at the first loss of health. These extra frames give a second, wrongly
    // applied hit time to arrive before the exact figures are compared.
    net.Frames(20);
    EXPECT_EQ(victim1->health, kHealth - kLongGunDamage);
    EXPECT_EQ(victim0->health, kHealth - kLongGunDamage);
    EXPECT_TRUE(Live<GunBulletItem>(net.world(0)).empty());
    EXPECT_TRUE(Live<GunBulletItem>(net.world(1)).empty());
}

TEST_F(CombatSync, OwnersReportRemovesTheBulletOnOtherClients) {
    auto [shooter0, shooter1] = Both(HeroType::Tom, 1001, {0, 0, 0});
    auto [victim0, victim1] = Both(HeroType::Jenny, 2001, {0, 0, 4});
    (void)shooter1;
    net.Frames(5);
    // The bullet is made straight on world 0's handler and flies along -x, so it cannot reach the
    // victim at z = 4. Only the owner's report, which names shooter 1001 and bullet 0, can remove
    // it.
    auto* gun = shooter0->gameObject().GetComponent<LongGunSkillHandler>();
    gun->SetActive(CommonSkillLevel::common);
    {
        gun->CreateItemAffect(1001, {0, 1, 0}, {-1, 0});  // flies away from everyone
    }
    ASSERT_EQ(gun->dicBullets.count(0), 1u);
    // Taken now because the entry is gone from dicBullets after the report. The bullet is pooled
    // and gets switched off rather than destroyed, so the pointer can still be read.
    GunBulletItem* bullet = gun->dicBullets[0].get();
    { victim1->ReceivedBulletDamage(kLongGunDamage, 1001, 0); }
    ASSERT_TRUE(net.Until([&] { return victim0->health == kHealth - kLongGunDamage; }));
    EXPECT_FALSE(bullet->gameObject().activeSelf());
    EXPECT_TRUE(gun->dicBullets.empty());
}

TEST_F(CombatSync, ExplosionDamageConvergesAndSparesTheThrower) {
    auto [thrower0, thrower1] = Both(HeroType::Tom, 1001, {0, 0, 0});
    auto [victim0, victim1] = Both(HeroType::Jenny, 2001, {0, 0, 4});
    net.Frames(5);
    thrower0->SetActiveSkill(CommonSkillType::bomb, CommonSkillLevel::common);
    net.Frames(5);
    // The aim is a fraction of the range: 4 / 8 = 0.5 drops the bomb 4 units ahead, on the victim.
    // The thrower is then 4 units from the blast, beyond its radius of 2.
    thrower0->UseSkill(CommonSkillType::bomb, CommonSkillLevel::common, {0, 4.0f / kBombRange});
    ASSERT_TRUE(net.Until([&] { return victim0->health < kHealth && victim1->health < kHealth; }));
    net.Frames(60);
    EXPECT_EQ(victim0->health, kHealth - kBombDamage);
    EXPECT_EQ(victim1->health, kHealth - kBombDamage);
    EXPECT_EQ(thrower0->health, kHealth);
    EXPECT_EQ(thrower1->health, kHealth);
}

TEST_F(CombatSync, SprayStunsEveryoneItTouchesOnEveryClient) {
    auto [jenny0, jenny1] = Both(HeroType::Jenny, 1001, {0, 0, 0});
    // All three stand inside the range of 5 and the 60 degrees given by Jenny's aim figures; the
    // widest, at (-1, 2), is about 27 degrees off the axis. The third shares an owner with Jenny,
    // the other two belong to world 1.
    auto [a0, a1] = Both(HeroType::Tom, 2001, {-1, 0, 2});
    auto [b0, b1] = Both(HeroType::Copo, 2002, {1, 0, 3});
    auto [c0, c1] = Both(HeroType::Jubas, 1002, {0, 0, 4});
    (void)jenny1;
    net.Frames(5);
    jenny0->UseSkill(CommonSkillType::default_skill, CommonSkillLevel::none, {0, 1});
    std::vector<PlayerManager*> victims{a0, a1, b0, b1, c0, c1};
    // All six must read 0 in the same check, which works because the 1 s stun outlasts the delay
    // between the clients.
    ASSERT_TRUE(net.Until([&] {
        for (PlayerManager* v : victims) {
            if (v->TimeScale() != 0) return false;
        }
        return true;
    }));
    for (PlayerManager* v : victims) {
        EXPECT_FALSE(v->CanMove());
        EXPECT_EQ(v->health, kHealth) << "the spray does no damage";
    }
    EXPECT_EQ(jenny0->TimeScale(), 1);
    ASSERT_TRUE(net.Until([&] {
        for (PlayerManager* v : victims) {
            if (v->TimeScale() != 1) return false;
        }
        return true;
    }));
}

// The owner heals and its copies follow without using an item; the copy of an immortal hero
// carries the immunity too; a smash made by its caster's owner hurts a character another
// client owns, once, on both.
TEST_F(CombatSync, HealingImmortalityAndSmashReachTheOtherClient) {
    // The groups stand 20 units apart so that no skill touches another group. Only the victim is
    // near a caster: 2 units from Guzo, inside the smash radius of 3.
    auto [healer0, healer1] = Both(HeroType::Chihiron, 1001, {0, 0, 0});
    auto [poker0, poker1] = Both(HeroType::Poker, 1002, {20, 0, 0});
    auto [guzo0, guzo1] = Both(HeroType::Guzo, 1003, {-20, 0, 0});
    auto [victim0, victim1] = Both(HeroType::Jenny, 2001, {-18, 0, 0});
    (void)poker0;
    (void)guzo1;
    net.Frames(5);
    healer0->ReceivedDamage(DamageSource::Zone(), 1000);
    // The copy has to show the wound first; the heal is then measured from the same 4000 in both
    // worlds and ends at 4375.
    ASSERT_TRUE(net.Until([&] { return healer1->health == kHealth - 1000; }));
    healer0->UseSkill(CommonSkillType::default_skill, CommonSkillLevel::none, {0, 0});
    ASSERT_TRUE(net.Until(
        [&] { return healer0->health == kHealth - 1000 + 375 && healer1->health == healer0->health; }));
    EXPECT_EQ(healer1->ItemCount(ItemType::hp), 0);

    poker0->UseSkill(CommonSkillType::default_skill, CommonSkillLevel::none, {0, 0});
    ASSERT_TRUE(net.Until([&] { return poker1->IsDamageImmune(); }));

    guzo0->UseSkill(CommonSkillType::default_skill, CommonSkillLevel::none, {0, 0});
    ASSERT_TRUE(net.Until([&] { return victim0->health < kHealth && victim1->health < kHealth; }));
    net.Frames(60);
    EXPECT_EQ(victim1->health, kHealth - kSkillDamage);
    EXPECT_EQ(victim0->health, kHealth - kSkillDamage);
    EXPECT_TRUE(Live<SmashItemAffect>(net.world(1)).empty());
}

}  // namespace
}  // namespace kestrel::test
