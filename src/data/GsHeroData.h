#pragma once
#include "platform/base/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

// One owned hero; `index` is the hero type id.
struct GsHeroData {
    std::int32_t index = 0;
    std::int32_t heroLevel = 1;
    std::int32_t heroCard = 0;
    std::int32_t trophies = 0;

    std::int32_t HeroTypeId() const { return index; }
};
KESTREL_RECORD(GsHeroData, index, heroLevel, heroCard, trophies)

}  // namespace kestrel
