// Two clients of a real relay on loopback: the owner's hero in world 0, its copy in world 1.
#include "CharacterFixture.h"

#include "character/CharacterTransformMonitor.h"
#include "character/PlayerAnimation.h"
#include "character/SynchAnimationView.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "platform/realtime/NetworkView.h"
#include "support/RelayWorlds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrel::test {
namespace {

// Starts each test with one networked hero present in both worlds. What one client does reaches
// the other only after some frames, so the tests wait with Until for a condition on the other side
// instead of checking at once.
class CharacterSync : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(net.Start(2, RegisterCharacterCalls, {}, &error)) << error;
        for (int i = 0; i < 2; ++i) PrepareWorld(net.world(i));
        ASSERT_TRUE(net.JoinRoom("battle"));
        // The id is allocated after joining, because its range depends on the actor number the
        // client gets in the room. Using the same id in both worlds ties the two heroes together
        // and makes client 0 the owner of both.
        int viewId = net.client(0).AllocateViewId();
        mine = &Spawn(0, viewId, {2, 0, 1});
        copy = &Spawn(1, viewId, {2, 0, 1});
        ASSERT_TRUE(mine->IsMine);
        ASSERT_FALSE(copy->IsMine);
    }
    PlayerManager& Spawn(int world, int viewId, glm::vec3 at) {
        PlayerManager& hero = BuildHero(net.world(world), HeroType::Jenny, at);
        hero.OnInitiate(viewId, -1);
        return hero;
    }
    // The animator sits on the body object, not on the hero's root object.
    Animator& AnimatorOf(PlayerManager& hero) {
        return *hero.TransBody().gameObject().GetComponent<Animator>();
    }

    // Holds the worlds in which the heroes live; the two pointers below only refer to them.
    RelayWorlds net;
    PlayerManager* mine = nullptr;
    PlayerManager* copy = nullptr;
};

TEST_F(CharacterSync, DamageIsAppliedOnlyByTheOwnerAndTheCopyConverges) {
    {
        EXPECT_FALSE(copy->ReceivedDamage(DamageSource::Weapon(5, CommonSkillType::bomb), 400));
        copy->AddHealth(200);
    }
    EXPECT_TRUE(mine->ReceivedDamage(DamageSource::Weapon(5, CommonSkillType::bomb), 300));
    mine->ReceivedBulletDamage(150, 5, 1001);
    mine->AddHealth(200);
    // 300 and 150 damage less 200 healing leave the hero 250 below its maximum.
    EXPECT_EQ(mine->Health(), kMaxHealth - 250);
    ASSERT_TRUE(net.Until([&] { return copy->Health() == mine->Health(); }));
    // The copy already matches here; the extra frames give its own refused damage and healing time
    // to show up, should they have had a late effect.
    net.Frames(10);
    EXPECT_EQ(copy->Health(), kMaxHealth - 250);  // the copy's own attempts changed nothing

    // A killing blow: the copy disappears with health 0; its death comes from the battle.
    EXPECT_TRUE(mine->ReceivedDamage(DamageSource::Weapon(5, CommonSkillType::bomb), 5000));
    EXPECT_TRUE(mine->IsDead);
    ASSERT_TRUE(net.Until([&] { return !copy->gameObject().activeSelf(); }));
    EXPECT_EQ(copy->Health(), 0);
    EXPECT_FALSE(copy->IsDead);
}

TEST_F(CharacterSync, WeaponsAndDisguiseReachTheCopy) {
    mine->SetActiveSkill(CommonSkillType::longGun, CommonSkillLevel::silver);
    EXPECT_EQ(mine->AnimationMgr()->lastSkillActived, CommonSkillType::longGun);
    ASSERT_TRUE(
        net.Until([&] { return copy->AnimationMgr()->lastSkillActived == CommonSkillType::longGun; }));
    // The skill record and the animator are waited for separately, since the record can change
    // before the animator has reached the stance.
    ASSERT_TRUE(net.Until([&] { return AnimatorOf(*copy).GetCurrentStateName(2) == "Stance_longGun"; }));

    mine->ActiveMischief();  // without a disguise part only the body's visibility changes
    ASSERT_TRUE(net.Until([&] { return !copy->TransBody().gameObject().activeSelf(); }));
    mine->DeactiveMischief();
    ASSERT_TRUE(net.Until([&] { return copy->TransBody().gameObject().activeSelf(); }));
}

TEST_F(CharacterSync, TheCopyFollowsPositionAndFacing) {
    {
        mine->SetPosition(6, -3);
        // Angles turn from +z towards +x, so 90 has to arrive as the forward vector (1, 0).
        mine->FollowAngle(90);
    }
    ASSERT_TRUE(net.Until([&] { return glm::distance(copy->GetPosition(), glm::vec3(6, 0, -3)) < 0.01f; }));
    ASSERT_TRUE(net.Until([&] { return glm::distance(copy->GetForward2D(), glm::vec2(1, 0)) < 0.01f; }));
}

TEST_F(CharacterSync, ACopyOneUnitFromItsTargetMovesFifteenHundredthsInTheNextFrame) {
    auto& monitor = *copy->GetPlayerComponent<CharacterTransformMonitor>();
    ASSERT_EQ(net.client(1).sendRate(), 10);
    EXPECT_FLOAT_EQ(monitor.serializationRate, 0.15f);
    // The owner stands still: once the copy has its target, the target stays put.
    ASSERT_TRUE(net.Until([&] { return glm::distance(copy->GetPosition(), mine->GetPosition()) < 1e-3f; }));
    glm::vec3 target = monitor.networkPosition;
    // Moves the copy off its target along x alone, so the distance is exactly 1 and the direction
    // of the return is known.
    copy->SetPosition(target.x - 1, target.z);
    // Only the copy's world steps, for a single frame. The move is 0.15 and leaves 0.85; it is not
    // 0.15 * 0.02, so the rate is not a speed per second.
    net.world(1).Step(0.02f);
    EXPECT_NEAR(glm::distance(copy->GetPosition(), target), 0.85f, 1e-4f);
    EXPECT_NEAR(copy->GetPosition().x, target.x - 0.85f, 1e-4f);
}

TEST_F(CharacterSync, AHandedOverHeroIsDecidedAndStreamedByItsNewOwnerFromTheStateItsCopyHad) {
    // Each client picks items up on its own copy; the owner's use reaches the copy as its effect.
    for (PlayerManager* hero : {mine, copy}) {
        hero->AddItem(ItemType::hp);
        hero->AddItem(ItemType::hp);
    }
    {
        EXPECT_TRUE(mine->ReceivedDamage(DamageSource::Weapon(5, CommonSkillType::bomb), 300));
        mine->ApplyItem(ItemType::hp);
        mine->SetActiveSkill(CommonSkillType::longGun, CommonSkillLevel::silver);
        mine->SetPosition(6, -3);
    }
    ASSERT_TRUE(net.Until([&] {
        // 300 damage less the 200 the item restores leaves 100 missing, and one of the two items
        // is left. All parts must hold together before the handover, as the copy's state is what
        // the new owner goes on with.
        return copy->Health() == kMaxHealth - 100 && copy->ItemCount(ItemType::hp) == 1 &&
               copy->AnimationMgr()->lastSkillActived == CommonSkillType::longGun &&
               glm::distance(copy->GetPosition(), glm::vec3(6, 0, -3)) < 0.01f;
    }));
    auto* mineBody = mine->gameObject().GetComponent<Rigidbody>();
    auto* copyBody = copy->gameObject().GetComponent<Rigidbody>();
    ASSERT_TRUE(mineBody && copyBody);
    // A copy takes its position from the stream, so its body is kinematic and physics does not
    // push it; the handover below swaps this between the two bodies.
    EXPECT_TRUE(copyBody->isKinematic());

    // Both members hand the view to actor 2, as every member does when a master takes bots over.
    int changes = 0;
    // One number checks two things: it stays 1 only if the event came once and named actor 2, as
    // another actor would add 100.
    copy->NetView()->OnOwnerChanged.Add([&](int actor) { changes += actor == 2 ? 1 : 100; });
    for (PlayerManager* hero : {mine, copy}) {
        ASSERT_TRUE(hero->NetView()->TransferOwnership(2));
        EXPECT_TRUE(hero->NetView()->TransferOwnership(2)) << "the same owner again changes nothing";
        EXPECT_EQ(hero->NetView()->ownerActorNr(), 2);
    }
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(copy->IsMine);
    EXPECT_FALSE(mine->IsMine);
    EXPECT_FALSE(copyBody->isKinematic());
    EXPECT_TRUE(mineBody->isKinematic());
    EXPECT_EQ(copy->Health(), kMaxHealth - 100);
    EXPECT_EQ(copy->ItemCount(ItemType::hp), 1);

    {
        EXPECT_FALSE(mine->ReceivedDamage(DamageSource::Weapon(5, CommonSkillType::bomb), 400))
            << "the old owner decides nothing any more";
    }
    {
        EXPECT_TRUE(copy->ReceivedDamage(DamageSource::Weapon(5, CommonSkillType::bomb), 200));
        copy->ApplyItem(ItemType::hp);
        copy->SetPosition(-4, 2);
    }
    // 200 damage and 200 healing cancel out, so health alone cannot show that the new owner's
    // calls arrived; the item count of 0 and the new position do.
    EXPECT_EQ(copy->Health(), kMaxHealth - 100);
    ASSERT_TRUE(net.Until([&] {
        return mine->Health() == kMaxHealth - 100 && mine->ItemCount(ItemType::hp) == 0 &&
               glm::distance(mine->GetPosition(), glm::vec3(-4, 0, 2)) < 0.01f;
    }));
    EXPECT_EQ(copy->ItemCount(ItemType::hp), 0);
}

TEST_F(CharacterSync, AnimationValuesAndStreamedTriggersReachTheCopy) {
    {
        mine->SetLockRotation(true);
        // Walking along the locked facing is the forward class (0, 1), hence Velocity_Y of 1. The
        // speed is only required to pass 0.9 because it builds up over several frames.
        mine->UpdateMoverment(mine->GetForward2D());
    }
    ASSERT_TRUE(net.Until([&] { return AnimatorOf(*copy).GetFloat("speed_move") > 0.9f; }));
    EXPECT_EQ(AnimatorOf(*copy).GetFloat("Velocity_Y"), 1.0f);
    ASSERT_TRUE(net.Until([&] { return AnimatorOf(*copy).GetCurrentStateName(0) == "Walk"; }));

    // Stances of the stream's own table: 1 is the bomb.
    mine->GetPlayerComponent<SynchAnimationView>()->moveTriggerId = 1;
    // Only the number was written on the owner and no skill was activated, so the stance on the
    // copy must come from the streamed value.
    auto& sync = *copy->GetPlayerComponent<SynchAnimationView>();
    ASSERT_TRUE(net.Until([&] { return sync.moveTriggerId == 1; }));
    ASSERT_TRUE(net.Until([&] { return AnimatorOf(*copy).GetCurrentStateName(2) == "Stance_bomb"; }));
}

}  // namespace
}  // namespace kestrel::test
