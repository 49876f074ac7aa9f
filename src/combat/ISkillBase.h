#pragma once
// A weapon of a character (bomb, long gun, shotgun), as the skill component, the skill
// buttons and the bots drive it.
#include "foundation/CommonSkillLevel.h"
#include "foundation/CommonSkillType.h"
#include "foundation/UIRangeType.h"

#include <glm/vec2.hpp>

namespace kestrel {

class PlayerManager;

class ISkillBase {
public:
    virtual ~ISkillBase() = default;
    virtual void OnInitiate(PlayerManager& owner) = 0;
    // A weapon item of this grade was taken.
    virtual void SetActive(CommonSkillLevel level) = 0;
    // Fires along `direction` (zero: at the auto-target or along the facing). Owner only.
    virtual void ActiveSkill(glm::vec2 direction) = 0;
    virtual void CancleSkill() = 0;
    // True when the grade held is lower than `other`.
    virtual bool CompareLevel(CommonSkillLevel other) const = 0;
    virtual void GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                                      float& spreadAngle) const = 0;

    // Picked up and the owner alive.
    virtual bool CanUseSkill() const = 0;
    virtual float GetSkillCountdown() const = 0;
    virtual float GetSkillRange() const = 0;
    virtual CommonSkillType GetCommonSkillType() const = 0;
    virtual CommonSkillLevel GetCommonSkillLevel() const = 0;
};

}  // namespace kestrel
