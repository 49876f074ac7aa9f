/*
 * A state machine for the training that touches no game object: events come in through Begin,
 * OnEquipped, OnUsed and Tick, and what should happen goes out as commands queued until
 * TakeCommands. An exercise runs from finding an item, through equipping it, to the death of the
 * enemy it spawns; then come the skill, the two areas and the victory. Each stage change goes
 * through Enter, which resets the clock and flags the other methods rely on. Begin must come
 * first, as the events are ignored before it. A stage that lasts too long is helped along by
 * StageTimedOut.
 */
#include "tutorial/TrainingScript.h"

#include "platform/base/Log.h"

namespace kestrel {

namespace {
using Kind = TrainingScript::Command::Kind;
using Stage = TrainingScript::Stage;

// The defaults carry meaning: a ShowItem left with ItemType::none hides the item, and a Background
// left with on = false switches it off.
TrainingScript::Command Make(Kind kind) {
    return TrainingScript::Command{kind, {}, ItemType::none, 0, TrainingScript::Look::Dimmed, false, 0};
}

ItemType ItemOf(Stage stage) {
    switch (stage) {
        case Stage::FindBomb:
            return ItemType::boom;
        case Stage::FindLonggun:
            return ItemType::longGun;
        case Stage::FindShortGun:
            return ItemType::shortgun;
        default:
            return ItemType::none;
    }
}
}  // namespace

const char* TrainingScript::StageName(Stage stage) {
    switch (stage) {
        case Stage::Opening:
            return "opening";
        case Stage::FindBomb:
            return "find bomb";
        case Stage::UseBomb:
            return "use bomb";
        case Stage::FindLonggun:
            return "find long gun";
        case Stage::UseLonggun:
            return "use long gun";
        case Stage::FindShortGun:
            return "find shotgun";
        case Stage::UseShortGun:
            return "use shotgun";
        case Stage::UseSkill:
            return "use skill";
        case Stage::Pack1:
            return "first area";
        case Stage::Pack1Fight:
            return "first area fight";
        case Stage::Pack2:
            return "second area";
        case Stage::Pack2Fight:
            return "second area fight";
        case Stage::Victory:
            return "victory";
        case Stage::Done:
            return "done";
    }
    // Reached only by a value outside the listed stages.
    return "unknown";
}

// Commands for a new stage may be pushed before or after this, but anything kept in the clock, the
// help count, used_ or seenEnemy_ is lost here. Entering the current stage again restarts it
// without a second history entry.
void TrainingScript::Enter(Stage stage) {
    if (stage != stage_) history_.push_back(stage);
    stage_ = stage;
    clock_ = 0;
    nextHelp_ = kStageTimeOut;
    helps_ = 0;
    used_ = false;
    seenEnemy_ = false;
}

void TrainingScript::Say(const std::string& text) {
    Command c = Make(Kind::Say);
    c.text = text;
    Push(std::move(c));
}

void TrainingScript::Buttons(Look bomb, Look longgun, Look shortgun, Look skill) {
    const Look looks[] = {bomb, longgun, shortgun, skill};
    for (int b = 0; b < 4; ++b) {
        Command c = Make(Kind::SetButton);
        c.button = b;
        c.look = looks[b];
        Push(std::move(c));
    }
}

void TrainingScript::Begin(bool heroHasSkill) {
    // A second call would throw a running training back to the opening.
    if (begun_) return;
    begun_ = true;
    heroHasSkill_ = heroHasSkill;
    Enter(Stage::Opening);
    openingStep_ = 0;
    Buttons(Look::Dimmed, Look::Dimmed, Look::Dimmed, Look::Dimmed);
}

void TrainingScript::OnEquipped(ItemType weapon) {
    if (!begun_) return;
    struct Exercise {
        ItemType item;
        Stage findStage, useStage;
        const char* text;
        int button, group;
    };
    // One row per weapon ties its item to the stage that waits for it, the stage that follows, and
    // the text, button and enemy group of the exercise.
    static const Exercise exercises[] = {
        {ItemType::boom, Stage::FindBomb, Stage::UseBomb, textUseBomb, kBomb, kEnemyBomb},
        {ItemType::longGun, Stage::FindLonggun, Stage::UseLonggun, textUseLonggun, kLonggun, kEnemyLonggun},
        {ItemType::shortgun, Stage::FindShortGun, Stage::UseShortGun, textUseShortGun, kShortGun,
         kEnemyShortGun}};
    for (const Exercise& e : exercises) {
        if (e.item != weapon) continue;
        // Only the weapon whose item is shown starts its exercise (one taken from an enemy
        // earlier, or a second time, does not).
        const bool shown = stage_ == e.findStage ||
                           (e.item == ItemType::boom && stage_ == Stage::Opening && openingStep_ >= 1);
        // The bomb item appears at 1 s, before FindBomb begins at 5 s. A bomb taken at 2 s
        // therefore starts its exercise directly, and the welcome and first task are never said.
        if (!shown) return;
        Push(Make(Kind::ShowItem));  // hides the item
        Buttons(e.button == kBomb ? Look::Gesture : Look::Dimmed,
                e.button == kLonggun ? Look::Gesture : Look::Dimmed,
                e.button == kShortGun ? Look::Gesture : Look::Dimmed, Look::Dimmed);
        Command bg = Make(Kind::Background);
        bg.on = true;
        Push(bg);
        Say(e.text);
        Command spawn = Make(Kind::Spawn);
        spawn.group = e.group;
        Push(spawn);
        // Clears seenEnemy_, so a count of zero before the spawned enemy appears does not pass for
        // a victory.
        Enter(e.useStage);
        return;
    }
}

void TrainingScript::OnUsed() {
    const bool exercise =
        stage_ == Stage::UseBomb || stage_ == Stage::UseLonggun || stage_ == Stage::UseShortGun;
    // The first use only ends the gesture hint; the stage goes on until the enemy is dead. used_
    // keeps further shots from sending the same commands again.
    if (exercise && !used_) {
        used_ = true;
        const int button = stage_ == Stage::UseBomb      ? kBomb
                           : stage_ == Stage::UseLonggun ? kLonggun
                                                         : kShortGun;
        Command c = Make(Kind::SetButton);
        c.button = button;
        c.look = Look::On;
        Push(c);
        Push(Make(Kind::Background));  // off
        return;
    }
    // Here the use itself completes the stage, whether it hit anything or not.
    if (stage_ == Stage::UseSkill && !used_) {
        used_ = true;
        Buttons(Look::On, Look::On, Look::On, Look::On);
        Push(Make(Kind::Background));
        Enter(Stage::Pack1);
    }
}

// Moves on from a fight stage, either because Tick saw the last enemy fall or because
// StageTimedOut gave up on the fight. In other stages it does nothing.
void TrainingScript::AfterEnemiesDead() {
    switch (stage_) {
        case Stage::UseBomb: {
            Say(textFindLonggun);
            Command show = Make(Kind::ShowItem);
            show.item = ItemType::longGun;
            Push(show);
            Buttons(Look::Dimmed, Look::Dimmed, Look::Dimmed, Look::Dimmed);
            Enter(Stage::FindLonggun);
            break;
        }
        case Stage::UseLonggun: {
            Say(textFindShortGun);
            Command show = Make(Kind::ShowItem);
            show.item = ItemType::shortgun;
            Push(show);
            Buttons(Look::Dimmed, Look::Dimmed, Look::Dimmed, Look::Dimmed);
            Enter(Stage::FindShortGun);
            break;
        }
        case Stage::UseShortGun: {
            // Without a skill the UseSkill stage could not be completed by a press, so it is left
            // out and the skill button stays dimmed.
            if (!heroHasSkill_) {
                Buttons(Look::On, Look::On, Look::On, Look::Dimmed);
                Enter(Stage::Pack1);
                break;
            }
            Buttons(Look::Dimmed, Look::Dimmed, Look::Dimmed, Look::Gesture);
            Command bg = Make(Kind::Background);
            bg.on = true;
            Push(bg);
            Say(textUseSkill);
            Enter(Stage::UseSkill);
            break;
        }
        case Stage::Pack1Fight:
            Push(Make(Kind::OpenGate));
            Enter(Stage::Pack2);
            break;
        case Stage::Pack2Fight:
            Push(Make(Kind::VictoryPose));
            Enter(Stage::Victory);
            break;
        default:
            break;
    }
}

// Called by Tick each time another kStageTimeOut has passed in the same stage. The first help
// makes the task easier, the second completes it or hands over what it needs; the skill and area
// stages move on at the first.
void TrainingScript::StageTimedOut() {
    ++timeOuts_;
    ++helps_;
    Log::Warning("Training: the stage \"{0}\" ran out of time ({1})", StageName(stage_), helps_);
    switch (stage_) {
        case Stage::FindBomb:
        case Stage::FindLonggun:
        case Stage::FindShortGun: {
            // Giving the item does not change the stage: that still waits for OnEquipped, and
            // until it comes the item is given again at each time-out.
            Command c = Make(helps_ == 1 ? Kind::MoveItemNear : Kind::GiveItem);
            c.item = ItemOf(stage_);
            Push(c);
            break;
        }
        case Stage::UseBomb:
        case Stage::UseLonggun:
        case Stage::UseShortGun:
        case Stage::Pack1Fight:
        case Stage::Pack2Fight:
            if (helps_ == 1) {
                Push(Make(Kind::RespawnNear));
            } else {
                Push(Make(Kind::RemoveEnemies));
                // Run directly, because Tick would not notice the removal if no enemy had ever
                // been counted.
                AfterEnemiesDead();
            }
            break;
        case Stage::UseSkill:
            // Acts as if the skill had been pressed. used_ is still false here, since a real press
            // would already have left the stage.
            OnUsed();
            break;
        case Stage::Pack1: {
            // The hero has not reached the area, so SpawnNear replaces the plain Spawn that Tick
            // sends on arrival.
            Command c = Make(Kind::SpawnNear);
            c.group = kPack1;
            Push(c);
            Say(textKillEnemy1);
            Enter(Stage::Pack1Fight);
            break;
        }
        case Stage::Pack2: {
            Command c = Make(Kind::SpawnNear);
            c.group = kPack2;
            Push(c);
            Push(Make(Kind::CloseGate));
            Enter(Stage::Pack2Fight);
            break;
        }
        default:
            break;
    }
}

void TrainingScript::Tick(float deltaTime, int enemiesAlive, int areaOfPlayer) {
    if (!begun_ || stage_ == Stage::Done) return;
    clock_ += deltaTime;
    // A fight counts as won only after some tick has seen an enemy alive, so this has to come
    // before the switch.
    if (enemiesAlive > 0) seenEnemy_ = true;
    switch (stage_) {
        case Stage::Opening: {
            // 1 s: the bomb item; 2 s later the welcome; 2 s later the first task.
            const float marks[] = {1.0f, 3.0f, 5.0f};
            // A loop, so that a long frame skips no step: a first tick of 4 s shows the item and
            // says the welcome at once, and the task follows at 5 s. The opening returns before
            // the time-out check and so never gets help.
            while (openingStep_ < 3 && clock_ >= marks[openingStep_]) {
                if (openingStep_ == 0) {
                    Command show = Make(Kind::ShowItem);
                    show.item = ItemType::boom;
                    Push(show);
                } else if (openingStep_ == 1) {
                    Say(textWelcome);
                } else {
                    Say(textFindBomb);
                    Enter(Stage::FindBomb);
                    openingStep_ = 3;
                    return;
                }
                ++openingStep_;
            }
            return;
        }
        case Stage::UseBomb:
        case Stage::UseLonggun:
        case Stage::UseShortGun:
        case Stage::Pack1Fight:
        case Stage::Pack2Fight:
            // Beaten: with the exercise's weapon or otherwise, the enemy is down.
            if (seenEnemy_ && enemiesAlive == 0) {
                AfterEnemiesDead();
                return;
            }
            break;
        case Stage::UseSkill:
        case Stage::Pack1:
            if (areaOfPlayer == 1) {
                Command c = Make(Kind::Spawn);
                c.group = kPack1;
                Push(c);
                Say(textKillEnemy1);
                // The hero walked into the area without using the skill, so the hint is cleared
                // here as OnUsed would have done. Coming from Pack1 the buttons are already set,
                // and a hero without a skill keeps that button dimmed.
                if (stage_ == Stage::UseSkill) {
                    Buttons(Look::On, Look::On, Look::On, Look::On);
                    Push(Make(Kind::Background));
                }
                Enter(Stage::Pack1Fight);
                return;
            }
            break;
        case Stage::Pack2:
            // Only the second area counts here; standing in the first one keeps the stage waiting.
            if (areaOfPlayer == 2) {
                Command c = Make(Kind::Spawn);
                c.group = kPack2;
                Push(c);
                Push(Make(Kind::CloseGate));
                Enter(Stage::Pack2Fight);
                return;
            }
            break;
        case Stage::Victory:
            // Leaves 1.5 s for the victory pose. Done then stops Tick at its first line, so the
            // end is sent once.
            if (clock_ >= 1.5f) {
                Push(Make(Kind::EndScreen));
                Push(Make(Kind::Finished));
                Enter(Stage::Done);
            }
            return;
        default:
            break;
    }
    if (clock_ >= nextHelp_) {
        // Must be raised before the call: StageTimedOut may enter a new stage, which sets
        // nextHelp_ to kStageTimeOut, and adding afterwards would double that stage's first wait.
        nextHelp_ += kStageTimeOut;
        StageTimedOut();
    }
}

std::vector<TrainingScript::Command> TrainingScript::TakeCommands() {
    std::vector<Command> out;
    // The swap hands over the commands in the order they were pushed and leaves the queue empty,
    // so each is delivered once.
    out.swap(commands_);
    return out;
}

}  // namespace kestrel
