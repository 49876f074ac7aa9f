/*
 * Runs a bot's brain (PlayerBot) through setup, state changes, handover between clients, freezing
 * and meeting items. The first two tests check the tuning arithmetic without a world, while the
 * BotWorld tests build heroes, set fields by hand and step frames or seconds before reading the
 * result. The brain acts after DoStart and while this client owns the hero, and the tests look
 * into its four behaviours through its getters. Where no frame runs between a call and its check,
 * the effect has to come from the call itself.
 */
#include "BotFixture.h"

#include "arena/ItemOnMap.h"
#include "data/HeroesBotConfig.h"
#include "platform/realtime/NetworkView.h"

#include <algorithm>

namespace kestrel::test {
namespace {

TEST(BotLevels, PairsAreReadAtTheLevelBetweenOneAndTen) {
    struct Case {
        int level;
        float expected;
    } cases[] = {{1, 2.0f}, {10, 20.0f}, {0, 2.0f}, {12, 20.0f}, {4, 8.0f}};
    // The pair is spread evenly over the nine steps from level 1 to 10, so level 4 gives 2 + 18 *
    // 3 / 9 = 8. Levels 0 and 12 are held to the ends and do not extrapolate.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(BotLevel::Value(2, 20, c.level), c.expected) << "level " << c.level;
}

TEST(BotLevels, LevelAndThresholdsFollowTheBotTuning) {
    HeroesBotConfig tuning;  // levels 1..10, state 30..60 s, health 0.25..0.75
    // A share of 0.99 over levels 1 to 10 is 1 + 0.99 * 9 = 9.91; the expected 9 means the
    // fraction is dropped, so the top level needs a full 1.0.
    EXPECT_EQ(PlayerBot::LevelFor(&tuning, 0.99f), 9);
    EXPECT_EQ(PlayerBot::LevelFor(&tuning, 1.0f), 10);
    EXPECT_EQ(PlayerBot::LevelFor(&tuning, 0.0f), 1);
    EXPECT_EQ(PlayerBot::LevelFor(nullptr, 0.5f), 5);
    EXPECT_FLOAT_EQ(PlayerBot::StateTimesFor(&tuning, 10), 60.0f);
    EXPECT_FLOAT_EQ(PlayerBot::PercentHPFor(&tuning, 1), 0.25f);
    // Without tuning the threshold is not the default record's: an even spread of 0.25 to 0.75
    // would give about 0.58 at level 7, not 0.5.
    EXPECT_FLOAT_EQ(PlayerBot::PercentHPFor(nullptr, 7), 0.5f);
    EXPECT_FLOAT_EQ(PlayerBot::StateTimesFor(nullptr, 10), 60.0f);
    tuning.MinLevel = tuning.MaxLevel = 4;  // no range: the minimum figures
    EXPECT_FLOAT_EQ(PlayerBot::StateTimesFor(&tuning, 4), 30.0f);
    // Level 9 lies outside the single level 4 and still gets the minimum, so an empty range
    // neither divides by zero nor jumps to the upper figure.
    EXPECT_FLOAT_EQ(PlayerBot::PercentHPFor(&tuning, 9), 0.25f);
}

TEST_F(BotWorld, ABotGetsFourBehavioursByNameAndStartsCollecting) {
    // The capture must exist before the hero is built, or a message logged while the brain is set
    // up would be missed and the zero count below would prove nothing.
    LogCapture logs;
    ScopedLogOutput loud(true);
    PlayerManager& bot = Hero(HeroType::Tom, {0, 0});
    PlayerBot& brain = Brain(bot);
    ASSERT_EQ(brain.listAI.size(), 4u);
    EXPECT_EQ(brain.listAI[0]->GetName(), "MovementAI");
    EXPECT_EQ(brain.listAI[3]->GetName(), "SkillAI");
    EXPECT_EQ(brain.GetAI<AttackAI>(), brain.listAI[2].get());
    EXPECT_EQ(brain.FindAI("NoSuchAI"), nullptr);
    EXPECT_EQ(brain.CurrentState, PlayerBotState::STATE_COLLECT);
    EXPECT_NE(brain.GetSkillAI()->privateSkillController, nullptr);  // Tom dashes
    EXPECT_EQ(logs.Count("AI data :4 is missing"),
              0u);  // the skill behaviour has no tuning record to ask for
    EXPECT_EQ(bot.BotMgr(), &brain);

    PlayerManager& human = Hero(HeroType::Guzo, {3, 0}, false);
    EXPECT_EQ(human.gameObject().GetComponent<PlayerBot>(), nullptr);
    // Every hero's bot has a controller for its own skill.
    int x = 6;
    for (HeroType hero : {HeroType::Jenny, HeroType::Guzo, HeroType::Jubas, HeroType::Copo, HeroType::Chaipa,
                          HeroType::Poker, HeroType::Chihiron}) {
        // x grows before it is used, so these heroes stand at 9, 12 and so on up to 27, clear of
        // Tom at 0 and the human at 3.
        PlayerManager& other = Hero(hero, {float(x += 3), 0});
        EXPECT_NE(Brain(other).GetSkillAI()->privateSkillController, nullptr) << ToString(hero);
    }
}

TEST_F(BotWorld, NothingRunsBeforeTheStartAndTheZoneOverridesTheStateTime) {
    PlayerManager& bot = Hero(HeroType::Guzo, {0, 0});
    PlayerBot& brain = Brain(bot);
    brain.UpdateStateTimes = 2;
    bot.health = 100000;
    bot.IsOutsideMap = true;
    Frames(3);
    EXPECT_EQ(brain.CurrentState, PlayerBotState::STATE_COLLECT) << "not started yet";

    brain.DoStart();
    Frames(1);
    EXPECT_EQ(brain.CurrentState, PlayerBotState::STATE_SAFE);
    const float entered = brain.CurrentStateTimes;
    // Three seconds is longer than the state time of 2, so it is being outside that holds the
    // state here, not the timer.
    Seconds(3);
    EXPECT_EQ(brain.CurrentState, PlayerBotState::STATE_SAFE);
    EXPECT_FLOAT_EQ(brain.CurrentStateTimes, entered) << "staying outside does not restart the timer";

    bot.IsOutsideMap = false;
    bot.SetActiveSkill(CommonSkillType::longGun, CommonSkillLevel::common);
    // CurrentStateTimes holds the moment the state was entered. More than 3 s have passed since
    // then, so without this line the 2 s would already be over; now 1 s is too early and 1 + 1.1 =
    // 2.1 s is enough.
    brain.CurrentStateTimes = world.time().time;  // just entered
    Seconds(1);
    EXPECT_EQ(brain.CurrentState, PlayerBotState::STATE_SAFE)
        << "inside again, but the state time has not passed";
    Seconds(1.1f);
    EXPECT_EQ(brain.CurrentState, PlayerBotState::STATE_ATTACK) << "armed: attack";
    EXPECT_TRUE(brain.GetAttackAI()->IsFindPlayer);
}

TEST_F(BotWorld, ABotTakenOverFromItsOwnerFightsOnWithTheWeaponsItsCopyHeld) {
    // The copy of another member's bot (actor 2 is not here): it got its weapon by the
    // owner's call, as every copy does, and its brain stays idle.
    PlayerManager& bot = Hero(HeroType::Guzo, {0, 0}, true, 2005);
    PlayerManager& target = Hero(HeroType::Poker, {3, 0});
    target.health = 30000;
    // View id 2005 lies in actor 2's range, so this client, actor 1, holds only a copy.
    ASSERT_FALSE(bot.IsMine);
    // The receiving method is called directly, with type and level as bytes, because there is no
    // owner here to send the call.
    bot.SetActiveSkillRPC(static_cast<std::uint8_t>(CommonSkillType::longGun),
                          static_cast<std::uint8_t>(CommonSkillLevel::silver));
    PlayerBot& brain = Brain(bot);
    std::vector<CommonSkillType> fired;
    brain.OnFired.Add([&](CommonSkillType t) { fired.push_back(t); });
    brain.DoStart();
    const glm::vec3 start = bot.GetPosition();
    Seconds(2);
    EXPECT_FALSE(brain.Active());
    EXPECT_FALSE(brain.GetAttackAI()->CanAttack()) << "a copy's brain learns nothing from the calls";
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(bot.GetPosition(), start);

    // No frame runs between the transfer and the checks after it, so taking over must itself wake
    // the brain, read the held weapon into the attack behaviour and pick the state.
    ASSERT_TRUE(bot.NetView()->TransferOwnership(1));
    EXPECT_TRUE(bot.IsMine);
    EXPECT_TRUE(brain.Active());
    EXPECT_TRUE(brain.GetAttackAI()->hasLonggun);
    EXPECT_EQ(brain.GetAttackAI()->dictionaryCommonSkillLevels[CommonSkillType::longGun],
              CommonSkillLevel::silver);
    EXPECT_EQ(brain.CurrentState, PlayerBotState::STATE_ATTACK) << "armed: it attacks at once";
    EXPECT_TRUE(brain.GetAttackAI()->IsFindPlayer);
    Seconds(3);
    EXPECT_NE(std::count(fired.begin(), fired.end(), CommonSkillType::longGun), 0);
    EXPECT_LT(target.Health(), 30000) << "its shots hit, decided here";

    // Handed away again, the brain goes idle.
    ASSERT_TRUE(bot.NetView()->TransferOwnership(2));
    EXPECT_FALSE(brain.Active());
    // Counted after the handover, so shots fired while the bot was still owned do not disturb the
    // comparison.
    const std::size_t shots = fired.size();
    Seconds(2);
    EXPECT_EQ(fired.size(), shots);
}

TEST_F(BotWorld, AFrozenBotStillDrinksAndChangesStateButItsBehavioursWait) {
    PlayerManager& bot = Hero(HeroType::Guzo, {0, 0});
    PlayerBot& brain = Brain(bot);
    brain.DoStart();
    // Health starts at half, and one drink still leaves it under 99 % of the maximum, which is why
    // the second frame uses the second item.
    brain.UpdatePercentHP = 0.99f;
    bot.AddItem(ItemType::hp);
    bot.AddItem(ItemType::hp);
    bot.health = bot.MaxHealth() / 2;
    GameObject& pack = world.CreateObject("Pack");
    pack.transform().SetPosition({2, 0, 0});
    ItemOnMap::Build(pack);
    auto& item = *pack.GetComponent<ItemOnMap>();
    item.itemId = 5;
    item.InitType(ItemType::mischief);

    bot.SetTimeScaleMoverment(0);
    bot.IsOutsideMap = true;
    Frames(1);
    EXPECT_EQ(bot.ItemCount(ItemType::hp), 1);
    EXPECT_EQ(brain.CurrentState, PlayerBotState::STATE_SAFE);
    Frames(1);
    EXPECT_EQ(bot.ItemCount(ItemType::hp), 0) << "a try every frame while below the threshold";
    Frames(2);
    EXPECT_FALSE(brain.GetCollectAI()->collectingItem) << "behaviours do not run while frozen";

    // The pack was there before the first frame, so it was the freeze that kept it from being
    // chosen; a single frame at normal scale is enough to pick it.
    bot.SetTimeScaleMoverment(1);
    Frames(1);
    EXPECT_EQ(brain.GetCollectAI()->collectingItem.get(), &item);
}

TEST_F(BotWorld, WhileChasingOnlyAHealthItemIsTakenAndItSwitchesToCollecting) {
    PlayerManager& bot = Hero(HeroType::Guzo, {0, 0});
    PlayerManager& target = Hero(HeroType::Poker, {4, 0});
    PlayerBot& brain = Brain(bot);
    bot.SetActiveSkill(CommonSkillType::longGun, CommonSkillLevel::common);
    brain.DoStart();
    brain.ChangeState(PlayerBotState::STATE_ATTACK);
    Frames(2);
    AttackAI& attack = *brain.GetAttackAI();
    // The item rule under test belongs to the chase, so without a chased player the ignored weapon
    // below would prove nothing.
    ASSERT_TRUE(attack.IsChasePlayer);
    ASSERT_EQ(attack.chasePlayer.get(), &target);

    auto item = [&](ItemType type, CommonSkillLevel level, int id) -> ItemOnMap& {
        GameObject& o = world.CreateObject("Item");
        ItemOnMap::Build(o);
        auto& i = *o.GetComponent<ItemOnMap>();
        i.itemId = id;
        i.InitType(type, level);
        return i;
    };
    PlayerBotEvent found;
    found.EventType = PlayerBotEventType::FOUND_ITEM;
    found.item = Ref<ItemOnMap>(&item(ItemType::boom, CommonSkillLevel::gold, 1));
    // The event is handed over directly and no frame runs afterwards, so the items need no
    // position and the brain cannot come across them by itself.
    brain.HandleEvent(found);
    EXPECT_EQ(brain.CurrentState, PlayerBotState::STATE_ATTACK);
    EXPECT_FALSE(brain.GetCollectAI()->isCollectItem) << "a weapon on the way is ignored";

    found.item = Ref<ItemOnMap>(&item(ItemType::hp, CommonSkillLevel::none, 2));
    brain.HandleEvent(found);
    EXPECT_EQ(brain.CurrentState, PlayerBotState::STATE_COLLECT);
    EXPECT_TRUE(brain.GetCollectAI()->isCollectItem);
    EXPECT_EQ(brain.GetMovementAI()->target.get(), static_cast<Component*>(found.item.get()));
}

}  // namespace
}  // namespace kestrel::test
