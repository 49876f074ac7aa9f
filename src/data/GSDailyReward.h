#pragma once
#include "platform/base/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

// The daily offers: the box id of each daily slot, 0 once taken.
struct GSDailyReward {
    std::int32_t day = 0;
    std::vector<std::int32_t> rewards;
};
KESTREL_RECORD(GSDailyReward, day, rewards)

}  // namespace kestrel
