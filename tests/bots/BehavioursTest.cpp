#include "BotFixture.h"

#include "arena/ItemOnMap.h"
#include "bots/AIHealController.h"
#include "foundation/LayerNames.h"
#include "foundation/TagContant.h"
#include "platform/core/Layers.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"

#include <glm/geometric.hpp>

namespace kestrel::test {
namespace {

TEST_F(BotWorld, LevelOneReadsTheMinimumAndLevelTenTheMaximum) {
    PlayerManager& bot = Hero(HeroType::Guzo, {0, 0});
    PlayerBot& brain = Brain(bot);
    for (auto [level, range] : {std::pair{1, 5.0f}, std::pair{10, 15.0f}}) {
        brain.level = level;
        EXPECT_FLOAT_EQ(brain.GetCollectAI()->Range(), range) << "level " << level;
    }
}

TEST_F(BotWorld, WeaponsGoBombFirstThenLongGunThenShotgun) {
    PlayerManager& bot = Hero(HeroType::Guzo, {0, 0});
    PlayerManager& target = Hero(HeroType::Poker, {2, 0});
    target.health = 30000;
    PlayerBot& brain = Brain(bot);
    std::vector<CommonSkillType> fired;
    brain.OnFired.Add([&](CommonSkillType t) { fired.push_back(t); });
    for (CommonSkillType t : {CommonSkillType::shortgun, CommonSkillType::longGun, CommonSkillType::bomb})
        bot.SetActiveSkill(t, CommonSkillLevel::common);
    AttackAI& attack = *brain.GetAttackAI();
    EXPECT_EQ(attack.ReadyWeapon(2), CommonSkillType::bomb);
    EXPECT_EQ(attack.ReadyWeapon(9), CommonSkillType::longGun) << "beyond the bomb's reach";
    EXPECT_EQ(attack.ReadyWeapon(50), CommonSkillType::default_skill);

    // Three tries in one frame: each shot puts its weapon on cooldown, so the next in order goes.
    Frames(1);
    for (int i = 0; i < 4; ++i) {
        brain.IsUseSkill = false;
        attack.useSkillTimes = -10;
        attack.AttackStep();
    }
    ASSERT_EQ(fired.size(), 3u) << "nothing is ready once all three are cooling down";
    EXPECT_EQ(fired[0], CommonSkillType::bomb);
    EXPECT_EQ(fired[1], CommonSkillType::longGun);
    EXPECT_EQ(fired[2], CommonSkillType::shortgun);
    EXPECT_GT(attack.bombSkillCountdown, 0.0f) << "each shot starts the weapon's cooldown";
}

TEST_F(BotWorld, TheRateTestWaitsForTheSkillTheRateAndTheOdds) {
    PlayerManager& bot = Hero(HeroType::Guzo, {0, 0});
    PlayerBot& brain = Brain(bot);
    AttackAI& attack = *brain.GetAttackAI();
    AttackAIData d = SureAttack();
    d.minAttackRate = d.maxAttackRate = 1;
    attack.useSkillTimes = world.time().time;
    EXPECT_FALSE(attack.RateTest(d)) << "too soon after the last shot";
    Seconds(1.1f);
    EXPECT_TRUE(attack.RateTest(d));
    brain.IsUseSkill = true;
    EXPECT_FALSE(attack.RateTest(d)) << "busy with a skill";
    brain.IsUseSkill = false;
    d.minAttackSuccessRate = d.maxAttackSuccessRate = 0.25f;
    int passed = 0;
    for (int i = 0; i < 400; ++i) passed += attack.RateTest(d) ? 1 : 0;
    EXPECT_GT(passed, 60);
    EXPECT_LT(passed, 140);
}

TEST_F(BotWorld, AChaseEndsWhenTheTargetIsOutOfRangeOrDeadButNotWhenItHides) {
    PlayerManager& bot = Hero(HeroType::Guzo, {0, 0});
    PlayerManager& target = Hero(HeroType::Poker, {4, 0});
    target.health = 30000;
    PlayerBot& brain = Brain(bot);
    bot.SetActiveSkill(CommonSkillType::longGun, CommonSkillLevel::common);
    brain.DoStart();
    brain.ChangeState(PlayerBotState::STATE_ATTACK);
    Frames(2);
    AttackAI& attack = *brain.GetAttackAI();
    ASSERT_TRUE(attack.IsChasePlayer);
    EXPECT_EQ(brain.GetMovementAI()->target.get(), static_cast<Component*>(&target));

    target.isInvisible = true;
    Frames(2);
    EXPECT_TRUE(attack.IsChasePlayer) << "hiding does not end a chase";
    EXPECT_TRUE(attack.SphereList(8).empty()) << "but the skill controllers never pick a hidden target";
    EXPECT_EQ(attack.BoxList().size(), 1u);

    target.transform().SetPosition({10.5f, 0, 0});  // attack range 10
    Frames(1);
    EXPECT_FALSE(attack.IsChasePlayer);
    EXPECT_FALSE(attack.IsFindPlayer) << "after a chase, no looking until the next FIND_PLAYER";
    EXPECT_FALSE(brain.GetMovementAI()->target) << "gave up: roaming again";

    PlayerBotCommand chase;
    chase.CommandType = PlayerBotCommandType::CHASE_PLAYER;
    chase.player = Ref<PlayerManager>(&target);
    target.transform().SetPosition({3, 0, 0});
    brain.ActiveCommand(chase);
    Frames(1);
    ASSERT_TRUE(attack.IsChasePlayer);
    target.IsDead = true;
    Frames(1);
    EXPECT_FALSE(attack.IsChasePlayer) << "a dead target is given up";
}

TEST_F(BotWorld, AnItemTakenByAnotherIsIgnoredAtOnceAndTheListEmptiesAfterTenSeconds) {
    PlayerManager& bot = Hero(HeroType::Guzo, {0, 0});
    PlayerManager& other = Hero(HeroType::Poker, {-30, 0});
    PlayerBot& brain = Brain(bot);
    GameObject& o = world.CreateObject("Pack");
    o.transform().SetPosition({3, 0, 0});
    ItemOnMap::Build(o);
    auto& item = *o.GetComponent<ItemOnMap>();
    item.itemId = 41;
    item.InitType(ItemType::mischief);
    brain.DoStart();
    Frames(2);
    CollectAI& collect = *brain.GetCollectAI();
    ASSERT_EQ(collect.collectingItem.get(), &item);
    ASSERT_TRUE(collect.isCollectItem);

    item.StartTake(other, {});
    EXPECT_TRUE(collect.listIgnoreItems.count(41));
    EXPECT_FALSE(collect.collectingItem);
    EXPECT_FALSE(collect.isCollectItem) << "STOP_COLLECT_ITEM in the collect state asks for another item";
    item.Dispose(other);  // the other walks off: the item is takeable again, but ignored
    Frames(5);
    EXPECT_FALSE(collect.collectingItem);

    Seconds(10.2f);
    EXPECT_TRUE(collect.listIgnoreItems.empty());
    EXPECT_EQ(collect.collectingItem.get(), &item) << "found again once the list emptied";
}

TEST_F(BotWorld, AnItemNotReachedInTenSecondsIsGivenUp) {
    GridGraph::Settings grid;
    grid.width = grid.depth = 80;
    PathfindingSystem::Of(world).CreateGridGraph(grid, [](glm::vec3, float) { return false; }).Scan();
    PlayerManager& bot = Hero(HeroType::Guzo, {-20, 0});
    PlayerBot& brain = Brain(bot);
    GameObject& o = world.CreateObject("Pack");
    o.transform().SetPosition({-16, 0, 0});
    ItemOnMap::Build(o);
    auto& item = *o.GetComponent<ItemOnMap>();
    item.itemId = 9;
    item.InitType(ItemType::mischief);
    Seconds(11);  // a path's end renews the search only once the clock is past one renewal time
    brain.DoStart();
    Frames(2);
    CollectAI& collect = *brain.GetCollectAI();
    ASSERT_EQ(collect.collectingItem.get(), &item);
    // The item keeps four units ahead: the bot walks all the time and never gets there.
    const float start = bot.GetPosition().x;
    for (int i = 0; i < 505; ++i) {
        o.transform().SetPosition(bot.GetPosition() + glm::vec3(4, 0, 0));
        Frames(1);
    }
    EXPECT_GT(bot.GetPosition().x - start, 5.0f) << "it kept walking";
    EXPECT_TRUE(collect.listIgnoreItems.count(9));
}

// The two ways a bot stood still by an item it never got: a pick-up broken off without the
// item's stop notice (the bot pushed off it, the item knocked away), and a path that ends short
// of an item it cannot get to, where every new search gives the same end again.
TEST_F(BotWorld, ABrokenOffPickUpOrAPathEndingShortOfTheItemSetsTheBotMovingAgain) {
    PlayerManager& bot = Hero(HeroType::Guzo, {0, 0});
    PlayerBot& brain = Brain(bot);
    GameObject& o = world.CreateObject("Pack");
    o.transform().SetPosition({4, 0, 0});
    ItemOnMap::Build(o);
    auto& item = *o.GetComponent<ItemOnMap>();
    item.itemId = 12;
    item.InitType(ItemType::mischief);
    brain.DoStart();
    Frames(2);
    CollectAI& collect = *brain.GetCollectAI();
    ASSERT_EQ(collect.collectingItem.get(), &item);

    item.StartTake(bot, {});
    ASSERT_TRUE(brain.IsCollectItem);
    item.Dispose(bot);  // the take ends without OnStop
    Frames(1);
    EXPECT_FALSE(brain.IsCollectItem) << "a broken-off pick-up no longer holds the bot still";
    EXPECT_TRUE(collect.listIgnoreItems.count(12)) << "and the item is skipped for a while";

    // No grid here, so the path ends where the bot stands and it walks straight at the next
    // item, into a wall across its way.
    GameObject& wall = world.CreateObject("Wall");
    wall.tag = TagContant::STATIC_OBJECT;
    wall.layer = Layers::NameToLayer(LayerNames::STATIC_OBJECT);
    wall.transform().SetPosition({-2, 0, 0});
    wall.AddComponent<BoxCollider>(glm::vec3(1, 3, 16));
    GameObject& o2 = world.CreateObject("Pack");
    o2.transform().SetPosition({-4, 0, 0});
    ItemOnMap::Build(o2);
    auto& other = *o2.GetComponent<ItemOnMap>();
    other.itemId = 13;
    other.InitType(ItemType::mischief);
    Frames(2);
    ASSERT_EQ(collect.collectingItem.get(), &other);
    Seconds(MovementAI::kBlockedSeconds + 0.2f);
    EXPECT_TRUE(collect.listIgnoreItems.count(13)) << "no headway: given up before the ten-second limit";
    EXPECT_FALSE(collect.collectingItem);
}

// A wall between the bot and its destination: the path leads around it and the bot arrives.
TEST_F(BotWorld, PathsLeadAroundBuildings) {
    GameObject& wall = world.CreateObject("Wall");
    wall.tag = TagContant::STATIC_OBJECT;
    wall.layer = Layers::NameToLayer(LayerNames::STATIC_OBJECT);
    wall.transform().SetPosition({0, 0, 0});
    wall.AddComponent<BoxCollider>(glm::vec3(1, 3, 16));
    Frames(1);
    GridGraph::Settings grid;
    grid.width = grid.depth = 40;
    const int mask = Layers::Mask({LayerNames::STATIC_OBJECT});
    World* w = &world;
    PathfindingSystem::Of(world)
        .CreateGridGraph(grid,
                         [w, mask](glm::vec3 c, float half) {
                             return !PhysicsWorld::Of(*w)
                                         .OverlapBox(c, glm::vec3(half, 1, half), glm::quat(1, 0, 0, 0), mask,
                                                     false)
                                         .empty();
                         })
        .Scan();

    PlayerManager& bot = Hero(HeroType::Guzo, {-5, 0});
    PlayerBot& brain = Brain(bot);
    MovementAI& movement = *brain.GetMovementAI();
    movement.isDebug = true;
    movement.debugTarget = {5, 0, 0};
    brain.DoStart();
    movement.SearchPath();
    float widest = 0;
    for (int i = 0; i < 1500; ++i) {
        Frames(1);
        widest = std::max(widest, std::abs(bot.GetPosition().z));
        if (glm::distance(bot.GetPosition2D(), glm::vec2(5, 0)) < 0.6f) break;
    }
    EXPECT_LT(glm::distance(bot.GetPosition2D(), glm::vec2(5, 0)), 0.6f);
    EXPECT_GT(widest, 8.0f) << "went round the end of the wall";
}

}  // namespace
}  // namespace kestrel::test

namespace kestrel::test {
namespace {

// Jenny's controller sprays at a visible character in range and at nobody hidden; Tom's
// dash goes along its path whoever is around.
TEST_F(BotWorld, SkillControllersAimAtVisibleTargetsAndTheDashAlwaysGoes) {
    PlayerManager& jenny = Hero(HeroType::Jenny, {0, 0});
    PlayerManager& target = Hero(HeroType::Poker, {3, 0});
    target.health = 30000;
    std::vector<CommonSkillType> fired;
    Brain(jenny).OnFired.Add([&](CommonSkillType t) { fired.push_back(t); });
    Frames(1);
    IAIPrivateSkillController& spray = *Brain(jenny).GetSkillAI()->privateSkillController;
    target.isInvisible = true;
    spray.OnActive();
    EXPECT_TRUE(fired.empty());
    target.isInvisible = false;
    spray.OnActive();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], CommonSkillType::default_skill);
    EXPECT_FALSE(spray.CanActive()) << "just used: the cooldown runs from now";

    PlayerManager& tom = Hero(HeroType::Tom, {-20, -20});
    int dashes = 0;
    Brain(tom).OnFired.Add([&](CommonSkillType) { ++dashes; });
    Brain(tom).GetSkillAI()->privateSkillController->OnActive();
    EXPECT_EQ(dashes, 1) << "nobody near, the dash still goes";
}

// Guzo pounds only with a visible character within the smash's radius (3.5); Poker turns
// immortal only with one within reach of a weapon it holds; Chihiron heals only once the whole
// healing (the record's health per second times its seconds) fits under its maximum.
TEST_F(BotWorld, SmashImmortalityAndHealingGoOnlyWhenTheyCount) {
    PlayerManager& guzo = Hero(HeroType::Guzo, {0, 0});
    PlayerManager& near = Hero(HeroType::Tom, {5, 0});
    PlayerManager& poker = Hero(HeroType::Poker, {40, 0});
    PlayerManager& enemy = Hero(HeroType::Jubas, {44, 0});
    PlayerManager& chihiron = Hero(HeroType::Chihiron, {-40, 0});
    near.health = enemy.health = 30000;
    std::map<const PlayerManager*, int> fired;
    for (PlayerManager* p : {&guzo, &poker, &chihiron}) {
        Brain(*p).OnFired.Add([&fired, p](CommonSkillType t) {
            if (t == CommonSkillType::default_skill) ++fired[p];
        });
    }
    Frames(1);
    auto controller = [](PlayerManager& p) -> IAIPrivateSkillController& {
        return *Brain(p).GetSkillAI()->privateSkillController;
    };
    controller(guzo).OnActive();
    EXPECT_EQ(fired[&guzo], 0) << "5 units off: out of the smash";
    near.transform().SetPosition({2, 0, 0});
    Frames(1);
    controller(guzo).OnActive();
    EXPECT_EQ(fired[&guzo], 1);

    controller(poker).OnActive();
    EXPECT_EQ(fired[&poker], 0) << "no weapon yet: no fight to shield against";
    poker.SetActiveSkill(CommonSkillType::longGun, CommonSkillLevel::common);
    Frames(1);
    controller(poker).OnActive();
    EXPECT_EQ(fired[&poker], 1);

    auto& heal = dynamic_cast<AIHealController&>(controller(chihiron));
    const auto total = static_cast<int>(heal.HealTotal());
    ASSERT_GT(total, 1);
    chihiron.health = chihiron.MaxHealth() - (total - 1);
    controller(chihiron).OnActive();
    EXPECT_EQ(fired[&chihiron], 0) << "part of the healing would be lost";
    chihiron.health = chihiron.MaxHealth() - total;
    controller(chihiron).OnActive();
    EXPECT_EQ(fired[&chihiron], 1);
}

}  // namespace
}  // namespace kestrel::test

#include "arena/MapScaler.h"
#include "platform/core/SceneManager.h"

namespace kestrel::test {
namespace {

// Outside the zone a roaming spot is drawn around the zone's centre (that is how a bot in
// the safe state walks back in); inside, around the bot, never farther than the zone's range.
TEST_F(BotWorld, RoamingSpotsLeadBackIntoTheZone) {
    MapScaler& zone = MapScaler::Build(world.scenes().activeScene(), 1.0f);
    zone.Initiate({30, 0, 0});
    Frames(1);
    ASSERT_TRUE(zone.isActive);
    PlayerManager& bot = Hero(HeroType::Guzo, {-40, 0});
    MovementAI& movement = *Brain(bot).GetMovementAI();
    const float range = std::min(zone.GetMapRange(), movement.UpdateDistance);
    for (int i = 0; i < 20; ++i) {
        glm::vec3 spot = movement.Destination();
        EXPECT_LE(std::abs(spot.x - 30), range + 1e-3f);
        EXPECT_LE(std::abs(spot.z), range + 1e-3f);
    }
    bot.transform().SetPosition({30, 0, 2});
    for (int i = 0; i < 20; ++i) {
        glm::vec3 spot = movement.Destination();
        EXPECT_LE(std::abs(spot.x - 30), range + 1e-3f);
        EXPECT_LE(std::abs(spot.z - 2), range + 1e-3f);
    }
}

}  // namespace
}  // namespace kestrel::test
