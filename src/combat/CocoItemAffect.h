#pragma once
// Copo's CoCo: harmless for its first 0.15 s, then damages everyone it touches once,
// gone after 0.75 s.
#include "combat/SkillItemAffect.h"

namespace kestrel {

class CocoItemAffect : public SkillItemAffect {
public:
    static constexpr float COCO_AFFECT_DURATION = 0.75f;
    static constexpr float kArmSeconds = 0.15f;

    std::int16_t damage = 0;

    void Initiate(std::int16_t casterId, std::int16_t effectDamage, glm::vec3 forward);

protected:
    void OnHit(PlayerManager& victim) override;
};

}  // namespace kestrel
