#pragma once
// Fires a bot's own hero skill: when it may, and at what.
namespace kestrel {

class AttackAI;
class MovementAI;
class PlayerManager;

class IAIPrivateSkillController {
public:
    virtual ~IAIPrivateSkillController() = default;
    virtual void OnInit(PlayerManager& manager, MovementAI* movement, AttackAI* attack) = 0;
    virtual void OnEnter() {}
    virtual void OnExit() {}
    virtual bool CanActive() = 0;
    virtual void OnActive() = 0;
};

}  // namespace kestrel
