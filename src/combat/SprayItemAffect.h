#pragma once
// Jenny's spray: stuns everyone it touches once, on every client; no damage. Gone after
// 0.85 s.
#include "combat/SkillItemAffect.h"

namespace kestrel {

class SprayItemAffect : public SkillItemAffect {
public:
    static constexpr float DURATION = 0.85f;

    float stunDuration = 0;

    void Initiate(std::int16_t casterId, float stunSeconds, glm::vec3 forward);
    void CollisionExit(PlayerManager& victim) override;

protected:
    void OnHit(PlayerManager& victim) override;
};

}  // namespace kestrel
