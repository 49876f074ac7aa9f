/*
 * Applies the rules for damage, healing, death and time outside the map to plain numbers, telling
 * the caller through return values when to act.
 */
#include "character/CharacterVitals.h"

#include <algorithm>

namespace kestrel {

bool CharacterVitals::TakeDamage(std::int16_t damage) {
    // With 30 health, 50 damage gives -20, which is stored as 0. IsDead is left to MarkDead.
    health -= damage;
    if (health > 0) return false;
    health = 0;
    return true;
}

void CharacterVitals::Heal(std::int16_t amount, std::int32_t maxHealth) {
    health = std::min(health + amount, maxHealth);
}

bool CharacterVitals::MarkDead() {
    if (IsDead) return false;
    IsDead = true;
    return true;
}

void CharacterVitals::ReturnToMap() {
    IsOutsideMap = false;
    timeCountDealDamageOutside = 0;
}

bool CharacterVitals::TickOutside(float dt) {
    // Tested before adding: with dt 0.5 two calls count up to 1.0 and the third returns true.
    if (timeCountDealDamageOutside < kOutsideDamagePeriod) {
        timeCountDealDamageOutside += dt;
        return false;
    }
    timeCountDealDamageOutside = 0;
    return true;
}

}  // namespace kestrel
