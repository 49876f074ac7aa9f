/*
 * Request body naming one league reward by its point id.
 */
#pragma once
#include <cstdint>

namespace kestrel {

struct RequestGetRewardOfLeagues {
    std::int32_t pointId = 0;
};

}  // namespace kestrel
