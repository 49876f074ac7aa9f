#pragma once
// What a league or mastery checkpoint gives.
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class ProgressionRewardType : std::int32_t {
    Coin = 1,
    Gem = 2,
    HeroCard = 3,
    BoxWooden = 4,
    BoxBronze = 5,
    BoxSliver = 6,
    BoxGold = 7,
    BoxDiamond = 8,
    BoxLegendary = 9
};

template <>
struct EnumInfo<ProgressionRewardType> {
    static constexpr std::string_view typeName = "ProgressionRewardType";
    static constexpr EnumMembers<ProgressionRewardType, 9> members{{
        {ProgressionRewardType::Coin, "Coin"},
        {ProgressionRewardType::Gem, "Gem"},
        {ProgressionRewardType::HeroCard, "HeroCard"},
        {ProgressionRewardType::BoxWooden, "BoxWooden"},
        {ProgressionRewardType::BoxBronze, "BoxBronze"},
        {ProgressionRewardType::BoxSliver, "BoxSliver"},
        {ProgressionRewardType::BoxGold, "BoxGold"},
        {ProgressionRewardType::BoxDiamond, "BoxDiamond"},
        {ProgressionRewardType::BoxLegendary, "BoxLegendary"}
    }};
};

KESTREL_ENUM_JSON(ProgressionRewardType)

}  // namespace kestrel
