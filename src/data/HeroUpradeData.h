#pragma once
// The price of reaching one hero level.
#include "platform/base/Json.h"

#include <cstdint>
#include <limits>

namespace kestrel {

struct HeroUpradeData {
    // A Level of this value marks a hero already at its highest level.
    static constexpr std::int32_t kMaxLevelMarker = std::numeric_limits<std::int32_t>::max();

    std::int32_t Level = 0;  // the level reached
    std::int32_t CoinRequired = 0;
    std::int32_t HeroCardRequired = 0;

    HeroUpradeData() = default;
    HeroUpradeData(std::int32_t level, std::int32_t coin, std::int32_t heroCard)
        : Level(level), CoinRequired(coin), HeroCardRequired(heroCard) {}

    bool IsMaxLevel() const { return Level == kMaxLevelMarker; }
    friend bool operator==(const HeroUpradeData&, const HeroUpradeData&) = default;
};

KESTREL_RECORD(HeroUpradeData, Level, CoinRequired, HeroCardRequired)

}  // namespace kestrel
