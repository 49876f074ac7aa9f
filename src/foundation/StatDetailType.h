#pragma once
// Rows of the hero screen's stat details.
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class StatDetailType : std::int32_t {
    Skill = 0,
    Health = 1,
    Damage = 2,
    Speed = 3,
    Range = 4,
    Bomb = 5,
    Longgun = 6,
    Shortgun = 7
};

template <>
struct EnumInfo<StatDetailType> {
    static constexpr std::string_view typeName = "StatDetailType";
    static constexpr EnumMembers<StatDetailType, 8> members{{
        {StatDetailType::Skill, "Skill"},
        {StatDetailType::Health, "Health"},
        {StatDetailType::Damage, "Damage"},
        {StatDetailType::Speed, "Speed"},
        {StatDetailType::Range, "Range"},
        {StatDetailType::Bomb, "Bomb"},
        {StatDetailType::Longgun, "Longgun"},
        {StatDetailType::Shortgun, "Shortgun"}
    }};
};

KESTREL_ENUM_JSON(StatDetailType)

}  // namespace kestrel
