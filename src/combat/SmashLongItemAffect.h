#pragma once
// Jubas's long smash: damages everyone it touches once during its first 0.25 s, gone after
// 0.75 s. Its reach is its template's collider; radius and range feed the aim indicator.
#include "combat/SkillItemAffect.h"

namespace kestrel {

class SmashLongItemAffect : public SkillItemAffect {
public:
    static constexpr float SMASH_LONG_AFFECT_DURATION = 0.75f;
    static constexpr float kStrikeSeconds = 0.25f;

    float radius = 0;
    std::int16_t damage = 0;
    float range = 0;

    void InitiateStats(std::int16_t casterId, float width, std::int16_t effectDamage, float reach, glm::vec3 forward);

protected:
    void OnHit(PlayerManager& victim) override;
};

}  // namespace kestrel
