#pragma once
// Reward box grades (there is no 0).
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class BoxType : std::int32_t {
    Wood = 1,
    Bronze = 2,
    Silver = 3,
    Gold = 4,
    Epic = 5,
    Legendary = 6
};

template <>
struct EnumInfo<BoxType> {
    static constexpr std::string_view typeName = "BoxType";
    static constexpr EnumMembers<BoxType, 6> members{{
        {BoxType::Wood, "Wood"},
        {BoxType::Bronze, "Bronze"},
        {BoxType::Silver, "Silver"},
        {BoxType::Gold, "Gold"},
        {BoxType::Epic, "Epic"},
        {BoxType::Legendary, "Legendary"}
    }};
};

KESTREL_ENUM_JSON(BoxType)

}  // namespace kestrel
