#pragma once
// Guzo's smash: a ring around where he stood that damages everyone inside once during its
// first 0.25 s, gone after 0.75 s. Its template's sphere has radius 0.5 and is scaled to the
// record's radius.
#include "combat/SkillItemAffect.h"

namespace kestrel {

class SmashItemAffect : public SkillItemAffect {
public:
    static constexpr float SMASH_AFFECT_DURATION = 0.75f;
    static constexpr float kStrikeSeconds = 0.25f;

    float radius = 0;
    std::int16_t damage = 0;

    void InitiateStats(std::int16_t casterId, float reach, std::int16_t effectDamage);

protected:
    void OnHit(PlayerManager& victim) override;
};

}  // namespace kestrel
