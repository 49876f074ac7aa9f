#pragma once
// The three weapons plus the bare-handed default.
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class CommonSkillType : std::uint8_t {
    default_skill = 0,
    bomb = 1,
    longGun = 2,
    shortgun = 3
};

template <>
struct EnumInfo<CommonSkillType> {
    static constexpr std::string_view typeName = "CommonSkillType";
    static constexpr EnumMembers<CommonSkillType, 4> members{{
        {CommonSkillType::default_skill, "default_skill"},
        {CommonSkillType::bomb, "bomb"},
        {CommonSkillType::longGun, "longGun"},
        {CommonSkillType::shortgun, "shortgun"}
    }};
};

KESTREL_ENUM_JSON(CommonSkillType)

}  // namespace kestrel
