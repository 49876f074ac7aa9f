#pragma once
// A character's health and death, apart from the world: the numbers and the rules on them.
// PlayerManager holds one (its fields are the character's own) and does the rest: the
// remote calls, the effects and who is told.
#include <cstdint>

namespace kestrel {

class CharacterVitals {
public:
    // Outside the map a character loses damageOutsizeMap once per this many seconds.
    static constexpr float kOutsideDamagePeriod = 1.0f;

    std::int32_t health = 0;
    bool IsDead = false;
    bool IsOutsideMap = false;
    std::int16_t damageOutsizeMap = 50;
    float timeCountDealDamageOutside = 0;

    // Takes `damage` off; at 0 or below health stays at 0 and true comes back: the
    // character falls.
    bool TakeDamage(std::int16_t damage);
    // Adds `amount`, never above `maxHealth`.
    void Heal(std::int16_t amount, std::int32_t maxHealth);
    // True the first time only.
    bool MarkDead();
    void LeaveMap() { IsOutsideMap = true; }
    void ReturnToMap();
    // Outside the map, once a frame: counts `dt` and is true on the frame after a full
    // period, when the count starts again.
    bool TickOutside(float dt);
};

}  // namespace kestrel
