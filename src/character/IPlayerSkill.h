#pragma once
// The character's weapons and private skill, as the character drives them. Implemented by
// the skill component of the combat library and found on the character's object.
#include "foundation/CommonSkillLevel.h"
#include "foundation/CommonSkillType.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace kestrel {

class IPlayerSkill {
public:
    virtual ~IPlayerSkill() = default;
    // A weapon of that type and grade was taken.
    virtual void SetActiveSkill(CommonSkillType type, CommonSkillLevel level) = 0;
    virtual void OnActivePrivateSkill(glm::vec2 direction) = 0;
    virtual void OnActiveCommonSkill(CommonSkillType type, glm::vec2 direction) = 0;
    // Whether a weapon on the ground is worth taking (strictly better than the one held).
    virtual bool CheckSkillTake(CommonSkillType type, CommonSkillLevel level) const = 0;
    // Removes a bullet of this shooter that hit someone (ids of 1000 and above are pellets).
    virtual void DestroyBullet(std::int16_t bulletId) = 0;
    // The private skill aims by the player's input (false: it fires along the body's facing).
    virtual bool IsUseDirectInput() const = 0;
    // Seconds the private skill needs before it can be used again.
    virtual float GetCooldown() const = 0;
};

}  // namespace kestrel
