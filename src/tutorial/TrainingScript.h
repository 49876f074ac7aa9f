#pragma once
// The steps of the hero training, without the scene: events in (a weapon equipped, the
// current weapon or skill used, the frame with how many of the stage's enemies live and which
// fighting area the player stands in), commands out (what to say, which item and buttons to
// show, which enemies to spawn). The scene (GameSceneTutorial) carries the commands out.
//
// Order: welcome; bomb, long gun, shotgun (each: take the item, use it on one weak enemy);
// the hero's skill; the first area (three enemies, then its gate opens); the second area (one
// strong enemy, the gate closes behind); victory, and the end screen 1.5 s later.
//
// No stage waits for ever: an item not taken within kStageTimeOut is moved next to the player
// and, after another kStageTimeOut, given; enemies not beaten in time are respawned next to the
// player, then removed; an area not entered in time starts around the player.
#include "foundation/ItemType.h"

#include <string>
#include <vector>

namespace kestrel {

class TrainingScript {
public:
    static constexpr float kStageTimeOut = 25.0f;

    static constexpr const char* textWelcome = "Welcome to the city!";
    static constexpr const char* textFindBomb = "Move and Pick up boom";
    static constexpr const char* textUseBomb = "Enemy! Tap to beat him";
    static constexpr const char* textFindLonggun = "Good! Move and pick up Gun";
    static constexpr const char* textUseLonggun = "Tap to attack him";
    static constexpr const char* textFindShortGun = "Very good! Move and pick up ShortGun";
    static constexpr const char* textUseShortGun = "Tap to attack him";
    static constexpr const char* textUseSkill = "Excellent! Tap to use your skill";
    static constexpr const char* textKillEnemy1 = "Enemies! Use your Weapons to attack them";

    enum class Stage {
        Opening,
        FindBomb,
        UseBomb,
        FindLonggun,
        UseLonggun,
        FindShortGun,
        UseShortGun,
        UseSkill,
        Pack1,       // walk into the first area
        Pack1Fight,  // its three enemies
        Pack2,       // walk into the second area
        Pack2Fight,  // its strong enemy
        Victory,
        Done
    };
    // The four action buttons.
    enum Button : int { kBomb = 0, kLonggun = 1, kShortGun = 2, kSkill = 3 };
    enum class Look { Dimmed, On, Gesture };
    // Where enemies come from.
    enum Group : int { kEnemyBomb = 0, kEnemyLonggun = 1, kEnemyShortGun = 2, kPack1 = 3, kPack2 = 4 };

    struct Command {
        enum class Kind {
            Say,            // text
            ShowItem,       // item (ItemType::none: hide the shown one)
            MoveItemNear,   // item: next to the player
            GiveItem,       // item: equip it on the player
            SetButton,      // button, look
            Background,     // on
            Spawn,          // group (at its own points)
            SpawnNear,      // group, around the player
            RespawnNear,    // the living enemies, next to the player
            RemoveEnemies,  // the living enemies go
            OpenGate,
            CloseGate,
            VictoryPose,
            EndScreen,
            Finished  // the battle conductor's end of game
        };
        Kind kind;
        std::string text;
        ItemType item = ItemType::none;
        int button = 0;
        Look look = Look::Dimmed;
        bool on = false;
        int group = 0;
    };

    Stage stage() const { return stage_; }
    static const char* StageName(Stage stage);
    // Times a stage ran out and was helped along.
    int timeOuts() const { return timeOuts_; }
    // Every stage entered, in order.
    const std::vector<Stage>& history() const { return history_; }

    // The local character exists: the opening starts. A hero without a battle skill has no
    // skill exercise: the shotgun's leads straight to the first area.
    void Begin(bool heroHasSkill = true);
    void OnEquipped(ItemType weapon);
    void OnUsed();
    // Every frame: the frame time, how many enemies of the stage live, the area the player
    // stands in (0 none, 1 or 2).
    void Tick(float deltaTime, int enemiesAlive, int areaOfPlayer);

    // The commands since the last call.
    std::vector<Command> TakeCommands();

private:
    void Enter(Stage stage);
    void Say(const std::string& text);
    void Buttons(Look bomb, Look longgun, Look shortgun, Look skill);
    void Push(Command command) { commands_.push_back(std::move(command)); }
    void AfterEnemiesDead();
    void StageTimedOut();

    Stage stage_ = Stage::Opening;
    bool begun_ = false;
    bool heroHasSkill_ = true;
    float clock_ = 0;  // seconds in the stage
    float nextHelp_ = kStageTimeOut;
    int helps_ = 0;  // time-outs handled in this stage
    int timeOuts_ = 0;
    int openingStep_ = 0;
    bool used_ = false;  // the stage's weapon was used
    bool seenEnemy_ = false;
    std::vector<Command> commands_;
    std::vector<Stage> history_{Stage::Opening};
};

}  // namespace kestrel
