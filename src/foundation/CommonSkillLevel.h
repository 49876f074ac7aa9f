#pragma once
// Weapon grade.
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class CommonSkillLevel : std::uint8_t {
    none = 0,
    common = 1,
    silver = 2,
    gold = 3
};

template <>
struct EnumInfo<CommonSkillLevel> {
    static constexpr std::string_view typeName = "CommonSkillLevel";
    static constexpr EnumMembers<CommonSkillLevel, 4> members{{
        {CommonSkillLevel::none, "none"},
        {CommonSkillLevel::common, "common"},
        {CommonSkillLevel::silver, "silver"},
        {CommonSkillLevel::gold, "gold"}
    }};
};

KESTREL_ENUM_JSON(CommonSkillLevel)

}  // namespace kestrel
