#pragma once
// A hero's own skill handler (dash, charge, CoCo, long smash, spray).
#include "foundation/CommonSkillLevel.h"
#include "foundation/Sprite.h"
#include "foundation/UIRangeType.h"

#include <glm/vec2.hpp>

namespace kestrel {

class PlayerManager;

class IPrivateSkillBase {
public:
    virtual ~IPrivateSkillBase() = default;
    virtual void OnInitiate(PlayerManager& owner) = 0;
    virtual void SetActive(CommonSkillLevel level) = 0;
    virtual void ActiveSkill(glm::vec2 direction) = 0;
    virtual void CancleSkill() = 0;
    virtual float GetCooldown() const = 0;
    // The player aims the skill; false: it always goes along the body's facing.
    virtual bool IsUseDirectInput() const = 0;
    virtual Sprite GetSkillIcon() const = 0;
    virtual void GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                                      float& spreadAngle) const = 0;
};

}  // namespace kestrel
