#pragma once
// Something that hurts the characters it touches (bullets, explosions, damaging skill
// effects). Found on the object of a collider tagged "DealDamage".
#include <cstdint>

namespace kestrel {

class PlayerManager;

class IDamageDealer {
public:
    virtual ~IDamageDealer() = default;
    // The player id of the character that caused it (0: the zone).
    virtual std::int16_t GetMasterId() const = 0;
    virtual void DealDamage(PlayerManager& victim) = 0;
    virtual void CollisionExit(PlayerManager& victim) = 0;
};

}  // namespace kestrel
