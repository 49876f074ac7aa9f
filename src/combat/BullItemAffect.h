#pragma once
// Chaipa's charge: a trigger around the hero (a child, reused), active while charging,
// that damages each character it touches once per charge.
#include "combat/SkillItemAffect.h"

namespace kestrel {

class BullItemAffect : public SkillItemAffect {
public:
    std::int16_t damage = 0;
    float range = 0;

    // Shows the affect; it damages from now on.
    void Begin();
    // Releases the victims and hides it again.
    void FinishCharge();

protected:
    void OnHit(PlayerManager& victim) override;
};

}  // namespace kestrel
