/*
 * Checks what the local player gets to see: enemies hidden in grass, bushes turning see-through,
 * targets chosen for aiming, disguises, and roofs that open when somebody enters a house. Heroes
 * are moved by setting their position, and the world is then stepped so that triggers notice the
 * change and delayed effects can run. View ids from 1001 belong to the local actor and those from
 * 2001 to another one, which decides whose view a change affects.
 */
#include "ArenaFixtures.h"
#include "arena/Door.h"
#include "arena/GrassObject.h"
#include "arena/HouseObject.h"
#include "character/PlayerAutoTarget.h"
#include "character/PlayerMischief.h"
#include "platform/physics/BoxCollider.h"
#include "platform/visual/BoxRenderer.h"
#include "platform/visual/DiscRenderer.h"

namespace kestrel::test {
namespace {

// Adds bushes and a record of hide and show events to the offline battle.
struct Perception : OfflineBattle {
    GrassObject* bush = nullptr;

    // A 4 x 4 bush at (x, 0).
    GrassObject& MakeBush(float x) {
        GameObject& object = world.CreateObject("Grass");
        object.tag = TagContant::GRASS;
        object.transform().SetPosition({x, 0, 0});
        object.AddComponent<BoxCollider>(glm::vec3(4, 1.5f, 4)).SetTrigger(true);
        auto& box = object.AddComponent<BoxRenderer>();
        box.SetColor({0.2f, 0.6f, 0.2f, 1});
        auto& grass = object.AddComponent<GrassObject>();
        grass.render = Ref<Renderer>(&box);
        return grass;
    }
    // Counts what the character's look does: true = hidden, false = shown again.
    std::vector<bool> Watch(PlayerManager& p) {
        // The log is shared between the event handler and the fixture, so it stays valid for as
        // long as either one uses it. Tests read it through Seen, whose index follows the order of
        // the Watch calls.
        auto seen = std::make_shared<std::vector<bool>>();
        watched_.push_back(seen);
        p.OnInvisibleEvent.Add([seen](bool hidden) { seen->push_back(hidden); });
        return {};
    }
    std::vector<bool>& Seen(std::size_t i) { return *watched_[i]; }

private:
    std::vector<std::shared_ptr<std::vector<bool>>> watched_;
};

TEST_F(Perception, AnEnemyHidesInGrassUnlessTheLocalHeroIsNextToIt) {
    MakeBush(0);
    PlayerManager& enemy = MakeHero(world, {30, 0}, 2001);
    Watch(enemy);
    PlayerManager& local = MakeHero(world, {60, 0}, 1001);
    Step(world, 0.1f);

    Place(enemy, {0, 0});
    Step(world, 0.1f);
    EXPECT_TRUE(enemy.IsInvisible());

    // The local hero walks up: the enemy shows again for this player, 0.15 s later.
    Place(local, {2.2f, 0});
    // The state changes at once but the drawing follows 0.15 s later. After 0.06 s only the state
    // has changed; after 0.06 + 0.14 = 0.2 s the look has been told as well.
    Step(world, 0.06f);
    EXPECT_FALSE(enemy.IsInvisible());
    EXPECT_EQ(Seen(0), (std::vector<bool>{true})) << "still drawn hidden just after the reveal";
    Step(world, 0.14f);
    EXPECT_EQ(Seen(0), (std::vector<bool>{true, false}));
    Step(world, 1.0f);
    EXPECT_FALSE(enemy.IsInvisible()) << "cannot hide again while in the sensor";

    // Once the hero is gone it stays revealed until it leaves the grass and comes back.
    Place(local, {60, 0});
    Step(world, 0.5f);
    EXPECT_FALSE(enemy.IsInvisible());
    Place(enemy, {30, 0});
    // The enemy has to be seen outside the grass for some frames; moved out and back without a
    // step, it would never have left.
    Step(world, 0.3f);
    Place(enemy, {0, 0});
    Step(world, 0.1f);
    EXPECT_TRUE(enemy.IsInvisible());
}

TEST_F(Perception, TheLocalHerosBushTurnsSeeThroughAndBack) {
    GrassObject& grass = MakeBush(0);
    PlayerManager& local = MakeHero(world, {30, 0}, 1001);
    Step(world, 0.1f);
    Place(local, {0, 0});
    Step(world, 0.2f);
    EXPECT_NEAR(grass.render->color().a, GrassObject::kSeeThroughAlpha, 1e-4f);
    EXPECT_TRUE(local.IsInvisible());
    Place(local, {30, 0});
    Step(world, 0.2f);
    EXPECT_NEAR(grass.render->color().a, 1.0f, 1e-4f);

    // Another player's hero in the bush leaves it opaque here.
    PlayerManager& enemy = MakeHero(world, {30, 10}, 2001);
    Step(world, 0.1f);
    Place(enemy, {0, 0});
    Step(world, 0.2f);
    EXPECT_NEAR(grass.render->color().a, 1.0f, 1e-4f);
}

TEST_F(Perception, TheFirstReportedEnemyIsTargetedUntilItGoesBeyondSevenUnits) {
    PlayerManager& local = MakeHero(world, {0, 0}, 1001);
    PlayerManager& first = MakeHero(world, {40, 0}, 2001);
    PlayerManager& second = MakeHero(world, {40, 5}, 2002);
    auto& aim = *local.gameObject().GetComponentInChildren<PlayerAutoTarget>();
    Step(world, 0.1f);
    EXPECT_FALSE(aim.HasTarget());

    // The first enemy comes into range alone and is stepped once before the second arrives closer,
    // so the order of reporting is certain.
    Place(first, {5, 0});
    Step(world, 0.1f);
    Place(second, {3, 0});
    Step(world, 0.1f);
    ASSERT_EQ(aim.GetPlayerTarget(), &first) << "the first reported, not the nearest";
    EXPECT_NEAR(aim.GetTargetDistance(), 5.0f, 1e-3f);
    // The target marker sits on the targeted hero's own PlayerAutoTarget, so aiming changes a
    // component of another hero.
    auto* firstMarker = first.gameObject().GetComponentInChildren<PlayerAutoTarget>();
    EXPECT_TRUE(firstMarker->isFollowed);
    EXPECT_TRUE(firstMarker->transTargetShadow->activeSelf());

    Place(first, {7.5f, 0});  // beyond 7 units, though still touching the capsule
    Step(world, 0.1f);
    EXPECT_FALSE(firstMarker->transTargetShadow->activeSelf());
    EXPECT_EQ(aim.GetPlayerTarget(), &second);
    EXPECT_EQ(aim.TargetPosition(), second.GetPosition());

    // A dead target is forgotten.
    second.gameObject().SetActive(false);
    Place(first, {20, 0});
    Step(world, 0.1f);
    EXPECT_FALSE(aim.HasTarget());
}

TEST_F(Perception, HiddenOrDisguisedEnemiesAreNotChosenButAChosenOneStays) {
    MakeBush(30);
    PlayerManager& local = MakeHero(world, {0, 0}, 1001);
    PlayerManager& hidden = MakeHero(world, {30, 0}, 2001);
    PlayerManager& disguised = MakeHero(world, {40, 20}, 2002);
    auto& aim = *local.gameObject().GetComponentInChildren<PlayerAutoTarget>();
    Step(world, 0.1f);
    ASSERT_TRUE(hidden.IsInvisible());
    // The RPC method is called directly, which puts the disguise on a hero of another actor
    // without a message from that actor.
    disguised.ActiveMischiefRPC();
    ASSERT_TRUE(disguised.IsMischief());

    // Moved together with its bush, the hidden one stays hidden (beyond the sensor's 2 units).
    hidden.transform().SetPosition({5, 0, 0});
    // Root object 0 is the bush because MakeBush ran before the heroes were made; keep that order.
    // Both moves happen without a step between them, so the hero is never seen outside its grass.
    world.scenes().activeScene().GetRootGameObjects()[0]->transform().SetPosition({5, 0, 0});
    Place(disguised, {0, 5});
    Step(world, 0.3f);
    EXPECT_FALSE(aim.HasTarget());

    disguised.DeactiveMischiefRPC();
    Step(world, 0.1f);
    ASSERT_EQ(aim.GetPlayerTarget(), &disguised);
    // Being disguised stops an enemy from being chosen, but does not release one that is already
    // the target.
    disguised.ActiveMischiefRPC();
    Step(world, 0.1f);
    EXPECT_EQ(aim.GetPlayerTarget(), &disguised);
}

TEST_F(Perception, TakingTheDisguiseOffWithinATenthOfASecondNeverShowsTheModel) {
    PlayerManager& hero = MakeHero(world, {0, 0}, 1001);
    auto& mischief = *hero.gameObject().GetComponent<PlayerMischief>();
    mischief.OnActive();
    // Shorter than the tenth of a second before the model appears. The 0.3 s after taking the
    // disguise off would bring out a delayed show that had not been cancelled.
    Step(world, 0.06f);
    mischief.OnDeactive();
    Step(world, 0.3f);
    EXPECT_FALSE(mischief.IsActive());
    // The model may not have been created yet, so a missing one counts as not shown.
    EXPECT_TRUE(!mischief.gfxMischief || !mischief.gfxMischief->activeSelf());

    mischief.OnActive();
    Step(world, 0.06f);
    EXPECT_TRUE(!mischief.gfxMischief || !mischief.gfxMischief->activeSelf());
    // Now 0.12 s have passed since the second activation, so the model must be there.
    Step(world, 0.06f);
    ASSERT_TRUE(mischief.gfxMischief);
    EXPECT_TRUE(mischief.gfxMischief->activeSelf());
    EXPECT_EQ(mischief.gfxMischief->transform().parent(), &hero.transform());
}

TEST_F(Perception, ABulletOnlyRemovesTheDisguiseAnExplosionAlsoHurts) {
    PlayerManager& hero = MakeHero(world, {0, 0}, 1001);
    hero.ActiveMischief();
    ASSERT_TRUE(hero.IsMischief());
    // The disguise absorbs the bullet, so health stays at 1000. The explosion below removes the
    // disguise and still takes its 120, leaving 880.
    hero.ReceivedBulletDamage(120, 2001, 3);
    EXPECT_FALSE(hero.IsMischief());
    EXPECT_EQ(hero.health, 1000);

    hero.ActiveMischief();
    hero.ReceivedDamage(DamageSource::Weapon(2001, CommonSkillType::bomb), 120);
    EXPECT_FALSE(hero.IsMischief());
    EXPECT_EQ(hero.health, 880);
}

// The offset is the character's position relative to the door. Only the axis named by the
// direction counts: for follow_z, {3, 0, 1} is no entry because z is positive, whatever x is. With
// none, no side is an entrance.
TEST(DoorSide, EachDirectionNamesTheSideACharacterEntersFrom) {
    struct Case {
        DirectEnter direction;
        glm::vec3 offset;
        bool enters;
    } cases[] = {
        {DirectEnter::follow_x, {-1, 0, 0}, true},  {DirectEnter::follow_x, {1, 0, 0}, false},
        {DirectEnter::opposite_x, {1, 0, 0}, true}, {DirectEnter::opposite_x, {-1, 0, 5}, false},
        {DirectEnter::follow_z, {0, 0, -1}, true},  {DirectEnter::follow_z, {3, 0, 1}, false},
        {DirectEnter::opposite_z, {0, 0, 1}, true}, {DirectEnter::opposite_z, {0, 0, -1}, false},
        {DirectEnter::none, {-1, 0, -1}, false},    {DirectEnter::none, {1, 0, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Door::IsEnterSide(c.direction, c.offset), c.enters)
            << ToString(c.direction) << " at " << c.offset.x << "," << c.offset.z;
    }
}

TEST_F(Perception, ARoofHidesWhenSomebodyEntersThroughTheDoorAndShowsWhenTheyLeaveThatWay) {
    GameObject& houseObject = world.CreateObject("House");
    houseObject.transform().SetPosition({0, 0, 0});
    auto& roofBox = houseObject.AddComponent<BoxRenderer>();
    roofBox.hasRoof = true;
    auto& house = houseObject.AddComponent<HouseObject>();
    house.roofRenderer = Ref<BoxRenderer>(&roofBox);
    GameObject& doorObject = world.CreateObject("Door");
    doorObject.transform().SetParent(&houseObject.transform(), false);
    doorObject.transform().SetLocalPosition({0, 0, -5});
    // The trigger is 2 units deep round z -5, so it spans z -6 to -4, and a hero at z -5.8 stands
    // in it on the south side.
    doorObject.AddComponent<BoxCollider>(glm::vec3(3, 3, 2)).SetTrigger(true);
    doorObject.AddComponent<Door>().enterDirection = DirectEnter::follow_z;  // a south door

    // The hero belongs to another actor and has no perception parts, so the roof reacts to anybody
    // and not just to the local player.
    PlayerManager& hero = MakeHero(world, {0, -20}, 2001, false);
    Step(world, 0.1f);
    EXPECT_TRUE(house.RoofShown());
    Place(hero, {0, -5.8f});  // into the door from the south
    Step(world, 0.1f);
    EXPECT_FALSE(house.RoofShown());
    Place(hero, {0, 0});  // on into the house: nothing changes
    Step(world, 0.1f);
    EXPECT_FALSE(house.RoofShown());
    // The hero has to touch the door again before leaving. Moved straight from the house to z -20,
    // it would never meet the trigger, and the door could not tell which way it left.
    Place(hero, {0, -5});
    Step(world, 0.1f);
    Place(hero, {0, -20});  // out to the south
    Step(world, 0.1f);
    EXPECT_TRUE(house.RoofShown());
}

}  // namespace
}  // namespace kestrel::test
