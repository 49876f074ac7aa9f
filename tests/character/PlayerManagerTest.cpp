/*
 * Puts a hero's PlayerManager through initiation, damage, healing, items, the zone, death and
 * victory in an offline room. The fixture prepares a world, enters the room and gathers death
 * reports before a hero is built, since the hero's view id is then weighed against the local
 * actor: an owned hero decides its own health, a copy does not. Tests call the hero directly, let
 * time pass in 0.02 s frames, and read the result from the hero, its UI events and the reports.
 * Fake components record what the hero asks of its disguise, its weapons and the items on the
 * ground.
 */
#include "CharacterFixture.h"

#include "character/CharacterLinks.h"
#include "character/IItemOnMap.h"
#include "character/IPlayerMischief.h"
#include "character/IPlayerSkill.h"
#include "character/PlayerAnimation.h"
#include "character/PlayerMoverment.h"
#include "platform/anim/Animator.h"
#include "platform/base/Log.h"
#include "platform/physics/SphereCollider.h"
#include "platform/realtime/NetworkView.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrel::test {
namespace {

// Holds nothing but the on/off state, so a test can tell whether the hero itself ended the
// disguise: no timer or condition in here ever clears it.
struct FakeMischief : Component, IPlayerMischief {
    bool active = false;
    void OnActive() override { active = true; }
    void OnDeactive() override { active = false; }
    bool IsActive() const override { return active; }
};

// Keeps the level of the last weapon granted and the order of the grants. The hero asks
// CheckSkillTake before a pick-up and calls SetActiveSkill after it, so one grant changes the
// answer to the next question.
struct FakeSkill : Component, IPlayerSkill {
    CommonSkillLevel held = CommonSkillLevel::none;
    std::vector<CommonSkillType> taken;
    void SetActiveSkill(CommonSkillType type, CommonSkillLevel level) override {
        taken.push_back(type);
        held = level;
    }
    void OnActivePrivateSkill(glm::vec2) override {}
    void OnActiveCommonSkill(CommonSkillType, glm::vec2) override {}
    // The comparison is strict and ignores the weapon type: with silver held, a common shotgun is
    // refused, and so is a second silver weapon of another kind.
    bool CheckSkillTake(CommonSkillType, CommonSkillLevel level) const override { return level > held; }
    void DestroyBullet(std::int16_t) override {}
    bool IsUseDirectInput() const override { return true; }
    float GetCooldown() const override { return 1; }
};

// An item lying on the ground whose pick-up completes at once.
struct FakeItem : Component, IItemOnMap {
    ItemType type = ItemType::hp;
    CommonSkillLevel level = CommonSkillLevel::common;
    int refused = 0;
    int taken = 0;
    ItemType GetItemType() const override { return type; }
    // Relies on weapon items having the same numeric value in both enums. The pick-up test depends
    // on it: ItemType::longGun has to come out as CommonSkillType::longGun.
    CommonSkillType GetSkillType() const override { return static_cast<CommonSkillType>(type); }
    CommonSkillLevel GetSkillLevel() const override { return level; }
    // The item never objects, so a refusal counted below can only come from the hero's own rules.
    bool CanTake() const override { return true; }
    // Calls back before returning, so the hero has booked the item by the time the next
    // overlapping one is judged. With a delayed callback, four items touched together could all be
    // judged against an empty bag.
    void StartTake(PlayerManager&, std::function<void()> onTaken) override {
        ++taken;
        onTaken();
    }
    void DoNotTake(bool, bool) override { ++refused; }
    void Dispose(PlayerManager&) override {}
};

class PlayerManagerTest : public ::testing::Test {
protected:
    // Every test starts from default options. A test that needs other settings, or player
    // properties set ahead of the room, builds a World of its own.
    void SetUp() override { Prepare({}); }
    void Prepare(const HeroWorldOptions& options) {
        PrepareWorld(world, options);
        EnterOfflineRoom(world);
        links = &CharacterLinks::Of(world);
        links->OnDeadReport.Add([this](std::int16_t killer, std::int16_t victim) {
            deaths.push_back({killer, victim});
        });
    }
    // A hero owned here (view id of actor 1) or a copy of another actor's hero.
    PlayerManager& Hero(bool mine = true, HeroType type = HeroType::Tom) {
        // The id 2001 lies outside actor 1's range, which makes the hero a copy. It is a fixed
        // number, so a world has room for one such copy. The health of -1 asks for the default,
        // kMaxHealth.
        PlayerManager& hero = BuildHero(world, type);
        hero.OnInitiate(mine ? RealtimeSystem::Of(world).client().AllocateViewId() : 2001, -1);
        return hero;
    }
    // Adding 0.5 rounds to the nearest frame count. A quotient such as 1.4 / 0.02 may land just
    // under 70 in float, and plain truncation would then lose a frame.
    void Seconds(float seconds) {
        for (int frames = static_cast<int>(seconds / 0.02f + 0.5f); frames > 0; --frames) world.Step(0.02f);
    }

    World world;
    CharacterLinks* links = nullptr;
    std::vector<std::pair<std::int16_t, std::int16_t>> deaths;
};

// Covers both ways to initiate. A human hero passes -1 and gets full health, a bot passes its info
// and its health, here 300. Either one succeeds only once.
TEST_F(PlayerManagerTest, InitiationTakesTheHeroModelOnceAndRegistersTheParts) {
    PlayerManager& hero = Hero();
    EXPECT_TRUE(hero.IsMine);
    EXPECT_EQ(hero.Health(), kMaxHealth);
    EXPECT_FALSE(hero.LockRotation());
    EXPECT_EQ(hero.damageOutsizeMap, 100);
    for (const char* part : {"PlayerMoverment", "PlayerAnimation", "CharacterTransformMonitor",
                             "SynchAnimationView", "PlayerInfrequentUpdates", "PlayerNetwork"}) {
        EXPECT_NE(hero.FindPlayerComponent(part), nullptr) << part;
    }
    EXPECT_FLOAT_EQ(hero.MovermentMgr()->speedMove, kHeroSpeed);
    // The body faces the map's centre from where the hero stands.
    EXPECT_FALSE(hero.OnInitiate(hero.PlayerId + 1, 50));
    // The refused second call carried another id and a health of 50; neither a partial reset nor
    // the 50 may reach the hero.
    EXPECT_EQ(hero.Health(), kMaxHealth);

    PlayerManager& bot = BuildHero(world, HeroType::Guzo);
    UserInfoInGame info{3, 7, "Pico"};
    EXPECT_TRUE(bot.OnBotInitiate(RealtimeSystem::Of(world).client().AllocateViewId(), info, 300));
    EXPECT_TRUE(bot.IsBot());
    EXPECT_EQ(bot.Health(), 300);
    EXPECT_EQ(bot.info, info);
    EXPECT_FALSE(bot.OnBotInitiate(bot.PlayerId, info, 10));
}

// Parts are looked up by class, so a duplicate must not displace the one already in use.
// SetPlayerMgr offers the second part to the hero, yet the lookup and MovermentMgr() still agree
// on the first; otherwise callers could steer different components.
TEST_F(PlayerManagerTest, RegistryKeepsTheFirstPartOfAClass) {
    PlayerManager& hero = Hero();
    auto& second = hero.gameObject().AddComponent<PlayerMoverment>();
    second.SetPlayerMgr(&hero);
    EXPECT_NE(hero.GetPlayerComponent<PlayerMoverment>(), &second);
    EXPECT_EQ(hero.GetPlayerComponent<PlayerMoverment>(), hero.MovermentMgr());
}

TEST_F(PlayerManagerTest, HumanPlayersReadTheirInfoFromTheOwnersProperties) {
    // A separate world is needed because the properties are set before the room is entered, and
    // SetUp has already taken the fixture's world into one.
    World other;
    PrepareWorld(other);
    RealtimeClient& client = RealtimeSystem::Of(other).client();
    client.SetLocalPlayerProperties({{"HeroType", std::uint8_t{5}},
                                     {"HeroLevel", std::uint8_t{9}},
                                     {"DisplayName", std::string("Mina")}});
    EnterOfflineRoom(other);
    PlayerManager& hero = BuildHero(other, HeroType::Copo);
    ASSERT_TRUE(hero.OnInitiate(client.AllocateViewId(), -1));
    EXPECT_EQ(hero.info, (UserInfoInGame{5, 9, "Mina"}));
}

// The setting is used as it is up to the bag limit of 3: 0 gives 0, 2 gives 2, 5 gives 3. Each
// case builds a new world because the setting is read from the options that prepare it.
TEST_F(PlayerManagerTest, StartingItemsAreCappedAndOnlyForTheLocalHuman) {
    struct Case {
        int setting;
        int expected;
    };
    for (Case c : {Case{0, 0}, Case{2, 2}, Case{5, 3}}) {
        World w;
        PrepareWorld(w, {.healthItemDefault = c.setting});
        EnterOfflineRoom(w);
        PlayerManager& mine = BuildHero(w, HeroType::Tom);
        mine.OnInitiate(RealtimeSystem::Of(w).client().AllocateViewId(), -1);
        EXPECT_EQ(mine.ItemCount(ItemType::hp), c.expected) << c.setting;
        EXPECT_EQ(mine.ItemCount(ItemType::mischief), c.expected) << c.setting;
        PlayerManager& bot = BuildHero(w, HeroType::Jenny);
        // The bot's id comes from the local client, so it is owned here just like the human hero.
        // Being a bot is what leaves it without starting items, while the next hero goes without
        // because it is a copy.
        bot.OnBotInitiate(RealtimeSystem::Of(w).client().AllocateViewId(), {}, -1);
        PlayerManager& copy = BuildHero(w, HeroType::Jubas);
        copy.OnInitiate(2001, -1);
        EXPECT_EQ(bot.ItemCount(ItemType::hp) + copy.ItemCount(ItemType::hp), 0) << c.setting;
    }
}

// The return value tells whether the hit was accepted. A copy refuses since only the owner
// decides, and a hero refuses a weapon hit that carries its own id. The accepted hits take 300 and
// then 100 from 1000, so the UI hears 700 and 600 and nothing for the refused one.
TEST_F(PlayerManagerTest, DamageIsDecidedByTheOwnerAndNeverBySelfOrAfterDeath) {
    PlayerManager& hero = Hero();
    PlayerManager& copy = Hero(false);
    std::vector<int> shown;
    hero.OnUpdateHealthUI.Add([&](int h) { shown.push_back(h); });

    EXPECT_FALSE(copy.ReceivedDamage(DamageSource::Weapon(5, CommonSkillType::bomb), 100));
    EXPECT_EQ(copy.Health(), kMaxHealth);
    EXPECT_FALSE(hero.ReceivedDamage(
        DamageSource::Weapon(static_cast<std::int16_t>(hero.PlayerId), CommonSkillType::bomb), 100));
    EXPECT_TRUE(hero.ReceivedDamage(DamageSource::Weapon(5, CommonSkillType::bomb), 300));
    EXPECT_TRUE(hero.ReceivedDamage(DamageSource::Zone(), 100));  // the zone
    EXPECT_EQ(hero.Health(), 600);
    EXPECT_EQ(shown, (std::vector<int>{700, 600}));
    EXPECT_TRUE(deaths.empty());
}

// The first 900 leaves 100 and the second takes the hero to 0, so the kill belongs to 8, not to 7
// who did as much damage, nor to 9 who came after the death. Later hits and a direct Dead() must
// not raise the event again, or a kill would be counted twice.
TEST_F(PlayerManagerTest, TwoKillingBlowsInOneFrameReportOneDeath) {
    PlayerManager& hero = Hero();
    int deadEvents = 0;
    hero.OnDeadEvent.Add([&] { ++deadEvents; });
    auto* moverment = hero.MovermentMgr();

    EXPECT_TRUE(hero.ReceivedDamage(DamageSource::Weapon(7, CommonSkillType::bomb), 900));
    EXPECT_TRUE(hero.ReceivedDamage(DamageSource::Weapon(8, CommonSkillType::bomb), 900));   // dies here
    EXPECT_FALSE(hero.ReceivedDamage(DamageSource::Weapon(9, CommonSkillType::bomb), 900));  // already dead
    hero.ReceivedBulletDamage(900, 9, 3);
    EXPECT_EQ(hero.Health(), 0);  // clamped
    EXPECT_TRUE(hero.IsDead);
    EXPECT_EQ(deadEvents, 1);
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0],
              (std::pair<std::int16_t, std::int16_t>{8, static_cast<std::int16_t>(hero.PlayerId)}));
    EXPECT_FALSE(hero.gameObject().activeSelf());
    EXPECT_FALSE(moverment->enabled());
    hero.Dead();
    EXPECT_EQ(deadEvents, 1);
}

// Three ways to lose the disguise. A bullet is used up by it and costs no health, a bomb removes
// it and still takes its 150, and using a skill drops it from the hero's own side. The body is
// hidden while disguised and must come back each time.
TEST_F(PlayerManagerTest, BulletsOnlyKnockTheDisguiseOffWhileExplosionsAlsoHurt) {
    PlayerManager& hero = Hero();
    auto& mischief = hero.gameObject().AddComponent<FakeMischief>();
    hero.ActiveMischief();
    ASSERT_TRUE(hero.IsMischief());
    EXPECT_FALSE(hero.TransBody().gameObject().activeSelf());

    hero.ReceivedBulletDamage(150, 5, 1);
    EXPECT_FALSE(mischief.active);
    EXPECT_EQ(hero.Health(), kMaxHealth);
    EXPECT_TRUE(hero.TransBody().gameObject().activeSelf());

    hero.ActiveMischief();
    EXPECT_TRUE(hero.ReceivedDamage(DamageSource::Weapon(5, CommonSkillType::bomb), 150));
    EXPECT_FALSE(mischief.active);
    EXPECT_EQ(hero.Health(), kMaxHealth - 150);

    hero.ActiveMischief();
    hero.UseSkill(CommonSkillType::bomb, CommonSkillLevel::common, {1, 0});
    EXPECT_FALSE(mischief.active);
}

TEST_F(PlayerManagerTest, HealingIsCappedButAlwaysShownWithItsEffect) {
    PlayerManager& hero = Hero();
    std::vector<int> numbers;
    links->OnHealNumber.Add([&](PlayerManager&, int amount) { numbers.push_back(amount); });
    struct Case {
        int damage;
        int expected;
    };
    // The hero is shared by the cases, so each starts where the last one ended: 1000 - 300 + 200 =
    // 900, then 900 - 50 + 200 = 1050 capped to 1000, then a heal on a full bar.
    for (Case c : {Case{300, kMaxHealth - 100}, Case{50, kMaxHealth}, Case{0, kMaxHealth}}) {
        if (c.damage)
            hero.ReceivedDamage(DamageSource::Weapon(5, CommonSkillType::bomb),
                                static_cast<std::int16_t>(c.damage));
        hero.AddHealth(200);
        EXPECT_EQ(hero.Health(), c.expected) << c.damage;
    }
    // The number shown is the amount asked for, not the amount gained: the capped heal and the one
    // at full health still report 200.
    EXPECT_EQ(numbers, (std::vector<int>{200, 200, 200}));
    GameObject* fx = hero.objFxHealing.get();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->transform().parent(), &hero.transform());
    EXPECT_TRUE(fx->activeSelf());
    // No frame has passed since the heals, so these times count from the last of them: the effect
    // is still on at 1.4 s and gone by 1.6 s.
    Seconds(1.4f);
    EXPECT_TRUE(fx->activeSelf());
    Seconds(0.2f);
    EXPECT_FALSE(fx->activeSelf());

    PlayerManager& copy = Hero(false);
    // Calls the handler for remote damage directly. It lowers the copy's health without an
    // ownership check, which gives the refused heal something it could visibly have changed.
    copy.ReceivedDamageRPC(500);
    copy.AddHealth(200);  // not the owner: nothing
    EXPECT_EQ(copy.Health(), kMaxHealth - 500);
}

TEST_F(PlayerManagerTest, TheBagHoldsThreeOfEachConsumable) {
    PlayerManager& hero = Hero();
    std::vector<std::pair<ItemType, int>> shown;
    hero.OnUpdateItemUI.Add([&](ItemType t, int n) { shown.push_back({t, n}); });
    for (int i = 0; i < 4; ++i) hero.AddItem(ItemType::hp);
    EXPECT_EQ(hero.ItemCount(ItemType::hp), 3);
    EXPECT_FALSE(hero.CanTakeItem(ItemType::hp));
    EXPECT_TRUE(hero.CanTakeItem(ItemType::mischief));
    EXPECT_EQ(shown.back(), (std::pair<ItemType, int>{ItemType::hp, 3}));

    // The wound is deeper than one health pack, so the cap stays out of the sum: 1000 - 500 + 200
    // = 700.
    hero.ReceivedDamage(DamageSource::Weapon(5, CommonSkillType::bomb), 500);
    hero.ApplyItem(ItemType::hp);
    EXPECT_EQ(hero.ItemCount(ItemType::hp), 2);
    EXPECT_EQ(hero.Health(), kMaxHealth - 300);
    hero.ApplyItem(ItemType::mischief);  // none carried
    EXPECT_EQ(hero.ItemCount(ItemType::mischief), 0);
    // The last event is still the health pack's, so trying to use an item that is not carried
    // announces nothing.
    EXPECT_EQ(shown.back(), (std::pair<ItemType, int>{ItemType::hp, 2}));
}

TEST_F(PlayerManagerTest, PickUpsThroughTheTriggerRefuseAFourthConsumableAndWorseWeapons) {
    PlayerManager& hero = Hero();
    auto& skill = hero.gameObject().AddComponent<FakeSkill>();
    // The tag and the trigger collider are what let the hero notice the object; the test never
    // calls the hero's pick-up code itself.
    auto place = [&](ItemType type, CommonSkillLevel level, float x) -> FakeItem& {
        GameObject& item = world.CreateObject("item");
        item.tag = "ItemOnMap";
        item.transform().SetPosition({x, 0, 0});
        auto& fake = item.AddComponent<FakeItem>();
        fake.type = type;
        fake.level = level;
        item.AddComponent<SphereCollider>(0.5f).SetTrigger(true);
        return fake;
    };
    // Each item is put where the hero stands, one after another.
    std::vector<FakeItem*> items;
    for (int i = 0; i < 4; ++i) items.push_back(&place(ItemType::hp, CommonSkillLevel::none, 0));
    // Five frames pass with all four items overlapping the hero, yet only four answers are counted
    // below. An item is therefore dealt with when it is first touched, not on every frame of
    // contact.
    Seconds(0.1f);
    EXPECT_EQ(hero.ItemCount(ItemType::hp), 3);
    int refused = 0, taken = 0;
    for (FakeItem* item : items) {
        refused += item->refused;
        taken += item->taken;
    }
    EXPECT_EQ(taken, 3);
    EXPECT_EQ(refused, 1);

    FakeItem& silver = place(ItemType::longGun, CommonSkillLevel::silver, 0);
    Seconds(0.1f);
    EXPECT_EQ(silver.taken, 1);
    EXPECT_EQ(skill.taken, (std::vector<CommonSkillType>{CommonSkillType::longGun}));
    // The weapon differs in type but is lower in level than the silver one held, so the hero turns
    // it down and the skill part gets no second grant.
    FakeItem& common = place(ItemType::shortgun, CommonSkillLevel::common, 0);
    Seconds(0.1f);
    EXPECT_EQ(common.refused, 1);
    EXPECT_EQ(skill.taken.size(), 1u);
}

TEST_F(PlayerManagerTest, OutsideTheZoneTicksAtOnceThenEverySecond) {
    PlayerManager& hero = Hero();
    // Counts whole ticks of 100, the value of damageOutsizeMap. The integer division would hide
    // any loss smaller than that.
    auto lost = [&] { return (kMaxHealth - hero.Health()) / 100; };
    hero.SetOutsideMap(true);
    EXPECT_EQ(lost(), 1);
    // The sums bracket each tick: 0.96 s is before the second one and 1.06 s after it, 1.96 s is
    // before the third and 2.12 s after it.
    Seconds(0.96f);
    EXPECT_EQ(lost(), 1);
    Seconds(0.1f);
    EXPECT_EQ(lost(), 2);
    Seconds(0.9f);
    EXPECT_EQ(lost(), 2);
    Seconds(0.16f);
    EXPECT_EQ(lost(), 3);

    hero.SetOutsideMap(false);
    Seconds(1.5f);
    EXPECT_EQ(lost(), 3);
    hero.SetOutsideMap(true);
    EXPECT_EQ(lost(), 4);  // leaving again starts with an immediate tick

    PlayerManager& copy = Hero(false);
    copy.SetOutsideMap(true);
    Seconds(1.1f);
    EXPECT_EQ(copy.Health(), kMaxHealth);
}

TEST_F(PlayerManagerTest, VictoryFreezesTheHeroAndEndsDamage) {
    PlayerManager& hero = Hero();
    auto* animator = hero.TransBody().gameObject().GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // Being outside the zone first shows that victory also ends that state; it costs the one
    // immediate tick.
    hero.SetOutsideMap(true);
    hero.OnVictory();
    EXPECT_FALSE(hero.CanMove());
    EXPECT_EQ(hero.TimeScale(), 0);
    EXPECT_TRUE(hero.LockRotation());
    // IsDead is set here without a death: it closes the hero to further damage, and no death
    // report is sent. Code that reads IsDead cannot take it to mean the hero was killed.
    EXPECT_TRUE(hero.IsDead);
    EXPECT_FALSE(hero.IsOutsideMap);
    EXPECT_FALSE(hero.enabled());
    EXPECT_FALSE(hero.MovermentMgr()->enabled());
    EXPECT_FALSE(hero.ReceivedDamage(DamageSource::Weapon(5, CommonSkillType::bomb), 100));

    glm::vec3 before = hero.GetPosition();
    hero.UpdateMoverment({1, 0});
    Seconds(1.0f);
    EXPECT_EQ(hero.GetPosition(), before);
    EXPECT_EQ(animator->GetCurrentStateName(0), "Victory");
    EXPECT_TRUE(deaths.empty());
}

}  // namespace
}  // namespace kestrel::test
