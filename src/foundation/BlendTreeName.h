#pragma once
// Animation blend trees of a character (PlayerAnimation::BlendTreeName is an alias of this).
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class BlendTreeName : std::int32_t {
    BT_PrivateSkill = 0,
    BT_Attack_Bomb = 1,
    BT_Attack_LongGun = 2,
    BT_Attack_ShortGun = 3
};

template <>
struct EnumInfo<BlendTreeName> {
    static constexpr std::string_view typeName = "BlendTreeName";
    static constexpr EnumMembers<BlendTreeName, 4> members{{
        {BlendTreeName::BT_PrivateSkill, "BT_PrivateSkill"},
        {BlendTreeName::BT_Attack_Bomb, "BT_Attack_Bomb"},
        {BlendTreeName::BT_Attack_LongGun, "BT_Attack_LongGun"},
        {BlendTreeName::BT_Attack_ShortGun, "BT_Attack_ShortGun"}
    }};
};

KESTREL_ENUM_JSON(BlendTreeName)

}  // namespace kestrel
