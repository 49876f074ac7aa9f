#pragma once
// Things lying on the map: 1-3 are weapons (equal to CommonSkillType 1-3), 4-5 consumables.
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class ItemType : std::uint8_t {
    none = 0,
    boom = 1,
    longGun = 2,
    shortgun = 3,
    hp = 4,
    mischief = 5
};

template <>
struct EnumInfo<ItemType> {
    static constexpr std::string_view typeName = "ItemType";
    static constexpr EnumMembers<ItemType, 6> members{{
        {ItemType::none, "none"},
        {ItemType::boom, "boom"},
        {ItemType::longGun, "longGun"},
        {ItemType::shortgun, "shortgun"},
        {ItemType::hp, "hp"},
        {ItemType::mischief, "mischief"}
    }};
};

KESTREL_ENUM_JSON(ItemType)

}  // namespace kestrel
