#pragma once
// Drives the character's animation state machine: the walking blend, the weapon stance,
// attack and skill animations with the fire moment of each attack and the end of an attack,
// victory, and the stun freeze. Parameter and trigger names are the controller content's.
#include "character/AttackAnimParam.h"
#include "character/BasePlayerComponent.h"
#include "foundation/CommonSkillType.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <glm/vec2.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrel {

class Animator;
class SynchAnimationView;

class PlayerAnimation : public BasePlayerComponent {
public:
    static constexpr float SPEED_MOVE_LERP = 15;
    static constexpr int SKILL_LAYER = 1;
    static constexpr float kMissingAttackDelay = 0.2f;

    Ref<Animator> animator;
    bool isUsingSkill = false;
    std::function<void()> OnWeaponActivedEvent;
    CommonSkillType lastSkillActived = CommonSkillType::bomb;
    glm::vec2 moverment{0.0f};
    glm::vec2 velocity{0.0f};
    Ref<SynchAnimationView> synchAnimationView;
    std::vector<AttackAnimParam> skillsAttackAnim;
    std::map<CommonSkillType, AttackAnimParam> dicAttackAnim;
    std::string currBTSkillUsing;
    bool isMine = false;
    float speedMove = 5;
    glm::vec2 tempVelo{0.0f};

    void OnInitiate(PlayerManager& manager) override;
    void OnOwnerChanged(PlayerManager& manager) override;
    void Moverment(glm::vec2 direction);
    void ChangeBehaviour(CommonSkillType type);
    void PrepareSkill(CommonSkillType type);
    // Plays the attack of `type`; `fire` runs at its fire moment (remote copies pass none).
    void OnUseSkill(CommonSkillType type, std::function<void()> fire);
    void OnCancleSkillAnimation();
    void PlayAnimSkillFromRPC(CommonSkillType type);
    void Stuned();
    void SetDisable(bool disable);
    void Victory();
    // The reaction layer: a flinch on a blow, and the fall when knocked out.
    void Hit();
    void Die();
    bool IsUsingSkill() const { return isUsingSkill; }
    static std::string GetSkillParameter(CommonSkillType type);
    static std::string GetStateParameter(CommonSkillType type);
    // The walking class of a direction against the body's facing (both on the ground):
    // forward (0, 1), backward (0, -1), sideways (+-1, 0), or (0, 0) when not moving.
    static glm::vec2 WalkingClass(glm::vec2 direction, glm::vec2 facing);

    void Awake() override;
    void FixedUpdate() override;

private:
    Routine WatchSkill();
    Routine FireAfter(float delay);
    void UpdateSpeedMove(float dt);
    void UpdateSkillEnd();
    void SetTrigger(const std::string& name);
    Animator* GetAnimator();
};

}  // namespace kestrel
