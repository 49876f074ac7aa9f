#pragma once
// How the heroes spawner places characters (HeroesSpawner::SpawnMode is an alias of this).
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class SpawnMode : std::int32_t {
    FixedLocation = 0,
    RandomPoint = 1
};

template <>
struct EnumInfo<SpawnMode> {
    static constexpr std::string_view typeName = "SpawnMode";
    static constexpr EnumMembers<SpawnMode, 2> members{{
        {SpawnMode::FixedLocation, "FixedLocation"},
        {SpawnMode::RandomPoint, "RandomPoint"}
    }};
};

KESTREL_ENUM_JSON(SpawnMode)

}  // namespace kestrel
