#pragma once
#include "platform/base/Json.h"

#include <vector>

namespace kestrel {

struct TrophiesByHero {
    int heroType = 0;
    std::vector<int> trophiesByRank;  // entry r - 1 for rank r
};
KESTREL_RECORD(TrophiesByHero, heroType, trophiesByRank)

}  // namespace kestrel
