#pragma once
// The hero identity: player property, hero tables, templates, rewards.
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class HeroType : std::uint8_t {
    None = 0,
    Tom = 1,
    Jenny = 2,
    Guzo = 3,
    Jubas = 4,
    Copo = 5,
    Chaipa = 6,
    Poker = 7,
    Chihiron = 8
};

template <>
struct EnumInfo<HeroType> {
    static constexpr std::string_view typeName = "HeroType";
    static constexpr EnumMembers<HeroType, 9> members{{
        {HeroType::None, "None"},
        {HeroType::Tom, "Tom"},
        {HeroType::Jenny, "Jenny"},
        {HeroType::Guzo, "Guzo"},
        {HeroType::Jubas, "Jubas"},
        {HeroType::Copo, "Copo"},
        {HeroType::Chaipa, "Chaipa"},
        {HeroType::Poker, "Poker"},
        {HeroType::Chihiron, "Chihiron"}
    }};
};

KESTREL_ENUM_JSON(HeroType)

}  // namespace kestrel
