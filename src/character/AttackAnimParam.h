#pragma once
// How one weapon's attack animates: the delay from the attack trigger to the fire moment and
// the attack state (its blend tree's name) on the skill layer.
#include "foundation/BlendTreeName.h"
#include "foundation/CommonSkillType.h"
#include "platform/base/Json.h"

namespace kestrel {

struct AttackAnimParam {
    CommonSkillType skillType = CommonSkillType::default_skill;
    float timeDelay = 0;
    BlendTreeName blendTree = BlendTreeName::BT_PrivateSkill;
    bool operator==(const AttackAnimParam&) const = default;
};
KESTREL_RECORD(AttackAnimParam, skillType, timeDelay, blendTree)

}  // namespace kestrel
