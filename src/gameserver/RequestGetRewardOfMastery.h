/*
 * Request body naming a mastery reward by hero and point.
 */
#pragma once
#include <cstdint>

namespace kestrel {

struct RequestGetRewardOfMastery {
    std::int32_t heroId = 0;
    std::int32_t pointId = 0;
};

}  // namespace kestrel
