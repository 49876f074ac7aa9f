#pragma once
// Whoever can be told to use a weapon or the private skill (the character; controls and
// bots talk to it through this).
#include "foundation/CommonSkillLevel.h"
#include "foundation/CommonSkillType.h"

#include <glm/vec2.hpp>

namespace kestrel {

class IUseSkillHandler {
public:
    virtual ~IUseSkillHandler() = default;
    virtual void UseSkill(CommonSkillType skillType, CommonSkillLevel level, glm::vec2 direction) = 0;
};

}  // namespace kestrel
