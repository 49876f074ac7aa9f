#pragma once
// Each hero's own skill.
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class PrivateSkillType : std::uint8_t {
    None = 0,
    Dash = 1,
    Spray = 2,
    Smash = 3,
    SmashLong = 4,
    CoCo = 5,
    Bull = 6,
    Immortal = 7,
    Healing = 8
};

template <>
struct EnumInfo<PrivateSkillType> {
    static constexpr std::string_view typeName = "PrivateSkillType";
    static constexpr EnumMembers<PrivateSkillType, 9> members{{
        {PrivateSkillType::None, "None"},
        {PrivateSkillType::Dash, "Dash"},
        {PrivateSkillType::Spray, "Spray"},
        {PrivateSkillType::Smash, "Smash"},
        {PrivateSkillType::SmashLong, "SmashLong"},
        {PrivateSkillType::CoCo, "CoCo"},
        {PrivateSkillType::Bull, "Bull"},
        {PrivateSkillType::Immortal, "Immortal"},
        {PrivateSkillType::Healing, "Healing"}
    }};
};

KESTREL_ENUM_JSON(PrivateSkillType)

}  // namespace kestrel
