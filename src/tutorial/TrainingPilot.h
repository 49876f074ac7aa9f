#pragma once
// Plays the hero training as a player following its hints would: walks (around the scenery,
// on the arena's path grid) to the item the arrow points at, aims the lit weapon at the
// nearest enemy with the throw or shot sized to the distance, presses the skill when its
// button is lit, then walks into the first fighting area and through the gate into the
// second. It drives the hero through the operations the battle's controls use (movement,
// weapon and skill use), respecting each weapon's cooldown as the buttons do.
//
// The battle's bot brain that flies a program-driven hero elsewhere is silenced here: its
// wandering, full-range throws and aim error ignore the hints, so it finished no stage.
#include "foundation/CommonSkillType.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/pathfinding/PathFollower.h"
#include "platform/pathfinding/PathfindingSystem.h"

#include <glm/vec3.hpp>

#include <array>
#include <string>

namespace kestrel {

class GameSceneTutorial;
class PlayerManager;

class TrainingPilot : public Component {
public:
    static constexpr float kFollowRadius = 0.8f;
    static constexpr float kRepathSeconds = 1.5f;
    static constexpr float kShotGap = 0.4f;   // a finger's pause between two presses
    static constexpr float kReaction = 0.4f;  // from a new hint to the first move

    // Shots fired and skills used (tests look at them).
    int shots() const { return shots_; }
    int skills() const { return skills_; }
    // Why the skill could not be pressed (empty: it could).
    const std::string& problem() const { return problem_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    PlayerManager* Hero() const;
    void SilenceBrain(PlayerManager& hero);
    // Steers towards `goal`; false once within `near` of it (the hero then stands).
    bool WalkTo(PlayerManager& hero, glm::vec3 goal, float near);
    void Stand(PlayerManager& hero);
    PlayerManager* NearestEnemy(const PlayerManager& hero) const;
    void Fight(PlayerManager& hero, PlayerManager& enemy, float deltaTime);
    bool Fire(PlayerManager& hero, int button, glm::vec3 target);

    Ref<GameSceneTutorial> training_;
    int stage_ = -1;
    float sinceStage_ = 0;
    bool silenced_ = false;
    // The path to the current goal.
    PathFollower path_;
    PathRequestId request_ = 0;
    glm::vec3 pathGoal_{1e9f};
    float pathAge_ = 0;
    // Not getting anywhere: a fresh path.
    glm::vec3 lastPosition_{0};
    float stuckFor_ = 0;
    std::array<float, 4> cooldown_{};  // per button: bomb, long gun, shotgun, skill
    float sinceShot_ = kShotGap;
    int shots_ = 0;
    int skills_ = 0;
    std::string problem_;
};

}  // namespace kestrel
