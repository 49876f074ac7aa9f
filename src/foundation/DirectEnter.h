#pragma once
// Which way a door is entered (Door::DirectEnter is an alias of this).
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class DirectEnter : std::int32_t {
    none = 0,
    follow_x = 1,
    opposite_x = 2,
    follow_z = 3,
    opposite_z = 4
};

template <>
struct EnumInfo<DirectEnter> {
    static constexpr std::string_view typeName = "DirectEnter";
    static constexpr EnumMembers<DirectEnter, 5> members{{
        {DirectEnter::none, "none"},
        {DirectEnter::follow_x, "follow_x"},
        {DirectEnter::opposite_x, "opposite_x"},
        {DirectEnter::follow_z, "follow_z"},
        {DirectEnter::opposite_z, "opposite_z"}
    }};
};

KESTREL_ENUM_JSON(DirectEnter)

}  // namespace kestrel
