/*
 * Plays the training's stage script without a world or a scene. The tests stand in for the game:
 * they report events such as an item equipped or a weapon used, tick the script with the number of
 * living enemies and the area entered, then look at the stage and at the commands it queued.
 * Taking the commands empties the queue, so each check sees only what was queued since the last
 * take.
 */
#include "tutorial/TrainingScript.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrel::test {
namespace {

using Stage = TrainingScript::Stage;
using Kind = TrainingScript::Command::Kind;
using Look = TrainingScript::Look;
using Commands = std::vector<TrainingScript::Command>;

bool Has(const Commands& commands, Kind kind) {
    return std::any_of(commands.begin(), commands.end(), [kind](const auto& c) { return c.kind == kind; });
}
bool Said(const Commands& commands, const std::string& text) {
    return std::any_of(commands.begin(), commands.end(),
                       [&](const auto& c) { return c.kind == Kind::Say && c.text == text; });
}
// The last command for the button wins. Dimmed is also the answer when no command names the
// button.
Look LookOf(const Commands& commands, int button) {
    Look look = Look::Dimmed;
    for (const auto& c : commands)
        if (c.kind == Kind::SetButton && c.button == button) look = c.look;
    return look;
}
// Gives the group of the first spawn in the list, or -1 when there is none; RespawnNear does not
// count.
int SpawnedGroup(const Commands& commands) {
    for (const auto& c : commands)
        if (c.kind == Kind::Spawn || c.kind == Kind::SpawnNear) return c.group;
    return -1;
}

// Runs `seconds` of frames with the given enemies alive and area.
Commands Frames(TrainingScript& script, float seconds, int alive = 0, int area = 0) {
    Commands all;
    // A duration of 0.1 is exactly one tick: t is 0 on the first pass and 0.1 on the second, which
    // is no longer below the limit.
    for (float t = 0; t < seconds; t += 0.1f) {
        script.Tick(0.1f, alive, area);
        // Commands still queued from before the call are collected here too.
        for (auto& c : script.TakeCommands()) all.push_back(c);
    }
    return all;
}

TEST(TrainingScript, EveryStageInOrderToTheEndScreen) {
    TrainingScript script;
    script.Begin();
    Commands c = script.TakeCommands();
    for (int b = 0; b < 4; ++b) EXPECT_EQ(LookOf(c, b), Look::Dimmed);

    c = Frames(script, 5.1f);
    EXPECT_TRUE(Said(c, TrainingScript::textWelcome));
    EXPECT_TRUE(Said(c, TrainingScript::textFindBomb));
    ASSERT_EQ(script.stage(), Stage::FindBomb);

    struct Exercise {
        ItemType item;
        Stage use, next;
        int button, group;
        // The line spoken when the next stage starts, not this one.
        const char* said;
    };
    const Exercise exercises[] = {
        {ItemType::boom, Stage::UseBomb, Stage::FindLonggun, TrainingScript::kBomb,
         TrainingScript::kEnemyBomb, TrainingScript::textFindLonggun},
        {ItemType::longGun, Stage::UseLonggun, Stage::FindShortGun, TrainingScript::kLonggun,
         TrainingScript::kEnemyLonggun, TrainingScript::textFindShortGun},
        {ItemType::shortgun, Stage::UseShortGun, Stage::UseSkill, TrainingScript::kShortGun,
         TrainingScript::kEnemyShortGun, TrainingScript::textUseSkill},
    };
    for (const Exercise& e : exercises) {
        script.OnEquipped(e.item);
        c = script.TakeCommands();
        EXPECT_EQ(script.stage(), e.use);
        EXPECT_EQ(SpawnedGroup(c), e.group);
        // In the bomb's round kBomb must show the gesture while the other two weapon buttons stay
        // dimmed.
        for (int b = 0; b < 3; ++b) EXPECT_EQ(LookOf(c, b), b == e.button ? Look::Gesture : Look::Dimmed);
        script.OnUsed();
        // Use alone does not finish the exercise: ten ticks with one enemy alive hold the stage,
        // and a single tick with none moves it on.
        c = Frames(script, 1.0f, 1);  // the enemy still stands
        EXPECT_EQ(script.stage(), e.use);
        c = Frames(script, 0.1f, 0);  // down
        EXPECT_EQ(script.stage(), e.next);
        EXPECT_TRUE(Said(c, e.said));
    }
    // The commands are still those of the short gun's last tick, the one that opened the skill
    // stage.
    EXPECT_EQ(LookOf(c, TrainingScript::kSkill), Look::Gesture);

    // No enemy has to fall in the skill stage, so the use itself moves the script on without a
    // tick.
    script.OnUsed();  // the skill
    c = script.TakeCommands();
    EXPECT_EQ(script.stage(), Stage::Pack1);
    for (int b = 0; b < 4; ++b) EXPECT_EQ(LookOf(c, b), Look::On);

    c = Frames(script, 0.1f, 0, 1);  // into the first area
    EXPECT_EQ(script.stage(), Stage::Pack1Fight);
    EXPECT_EQ(SpawnedGroup(c), TrainingScript::kPack1);
    EXPECT_TRUE(Said(c, TrainingScript::textKillEnemy1));
    Frames(script, 0.5f, 3);
    c = Frames(script, 0.1f, 0);
    EXPECT_TRUE(Has(c, Kind::OpenGate));
    EXPECT_EQ(script.stage(), Stage::Pack2);
    c = Frames(script, 0.1f, 0, 2);
    EXPECT_EQ(SpawnedGroup(c), TrainingScript::kPack2);
    EXPECT_TRUE(Has(c, Kind::CloseGate));
    Frames(script, 0.5f, 1);
    c = Frames(script, 0.1f, 0);
    EXPECT_TRUE(Has(c, Kind::VictoryPose));
    // The end screen must not arrive in the same tick as the pose; it follows within the next 1.6
    // seconds.
    EXPECT_FALSE(Has(c, Kind::EndScreen));
    c = Frames(script, 1.6f);
    EXPECT_TRUE(Has(c, Kind::EndScreen));
    EXPECT_TRUE(Has(c, Kind::Finished));
    EXPECT_EQ(script.stage(), Stage::Done);
    EXPECT_EQ(script.timeOuts(), 0);
}

TEST(TrainingScript, AWeaponWhoseItemIsNotShownStartsNoExercise) {
    TrainingScript script;
    script.Begin();
    Frames(script, 5.1f);
    script.OnEquipped(ItemType::longGun);  // e.g. dropped by someone: the bomb comes first
    EXPECT_EQ(script.stage(), Stage::FindBomb);
    // Frames has drained the queue, so only a command raised by the equip itself could show up
    // here.
    EXPECT_FALSE(Has(script.TakeCommands(), Kind::Spawn));
    // The bomb taken during the opening, once its item is out, counts.
    TrainingScript early;
    early.Begin();
    Frames(early, 1.1f);
    early.OnEquipped(ItemType::boom);
    EXPECT_EQ(early.stage(), Stage::UseBomb);
}

// An enemy that never dies, an item never taken, an area never entered: each stage is helped
// along, first where the player can reach it, then past it; the training always ends.
TEST(TrainingScript, NoStageWaitsForEver) {
    TrainingScript script;
    script.Begin();
    Frames(script, 5.1f);
    const float t = TrainingScript::kStageTimeOut;

    // The extra 0.2 seconds carry the first wait past the limit. The second wait of t then reaches
    // 2t + 0.2 in all, enough for the second time-out.
    Commands c = Frames(script, t + 0.2f);
    EXPECT_TRUE(Has(c, Kind::MoveItemNear));
    EXPECT_FALSE(Has(c, Kind::GiveItem));
    c = Frames(script, t);
    EXPECT_TRUE(Has(c, Kind::GiveItem));
    script.OnEquipped(ItemType::boom);  // what giving the item raises
    ASSERT_EQ(script.stage(), Stage::UseBomb);

    // The enemy stands for ever (stuck, out of reach).
    c = Frames(script, t + 0.2f, 1);
    EXPECT_TRUE(Has(c, Kind::RespawnNear));
    EXPECT_EQ(script.stage(), Stage::UseBomb);
    c = Frames(script, t, 1);
    EXPECT_TRUE(Has(c, Kind::RemoveEnemies));
    EXPECT_EQ(script.stage(), Stage::FindLonggun);

    // From here nothing is done by the player at all, and enemies never die.
    for (int guard = 0; guard < 40 && script.stage() != Stage::Done; ++guard) {
        // Gifts are answered only after the whole round has been ticked, since the script moves on
        // from the equip event and not from its own GiveItem command.
        for (const auto& command : Frames(script, t + 0.2f, 1))
            if (command.kind == Kind::GiveItem) script.OnEquipped(command.item);
    }
    EXPECT_EQ(script.stage(), Stage::Done);
    EXPECT_GE(script.timeOuts(), 10);
}

}  // namespace
}  // namespace kestrel::test
