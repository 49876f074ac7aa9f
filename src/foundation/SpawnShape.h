#pragma once
// Shape of a spawn point's area (SpawnPoint::SpawnShape is an alias of this).
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class SpawnShape : std::int32_t {
    Point = 0,
    Sphere = 1,
    Box = 2
};

template <>
struct EnumInfo<SpawnShape> {
    static constexpr std::string_view typeName = "SpawnShape";
    static constexpr EnumMembers<SpawnShape, 3> members{{
        {SpawnShape::Point, "Point"},
        {SpawnShape::Sphere, "Sphere"},
        {SpawnShape::Box, "Box"}
    }};
};

KESTREL_ENUM_JSON(SpawnShape)

}  // namespace kestrel
