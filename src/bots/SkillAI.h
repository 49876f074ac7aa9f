#pragma once
// Fires the hero's own skill through a per-hero controller (Tom, Jenny, Jubas, Copo,
// Chaipa); the other heroes fight with weapons only.
#include "bots/BaseAI.h"
#include "bots/IAIPrivateSkillController.h"
#include "foundation/HeroType.h"

#include <memory>

namespace kestrel {

class SkillAI : public BaseAI {
public:
    std::unique_ptr<IAIPrivateSkillController> privateSkillController;

    SkillAI() { type = AIType::Skill; }
    std::string GetName() const override { return "SkillAI"; }

    // The controller of a hero, or null.
    static std::unique_ptr<IAIPrivateSkillController> ControllerFor(HeroType hero);

    void OnInitiate(PlayerManager& manager, PlayerBot& bot) override;
    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float deltaTime) override;
};

}  // namespace kestrel
