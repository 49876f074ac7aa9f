/*
 * Answer to claiming a league reward: a status code with the progression reward as its content.
 */
#pragma once
#include "platform/base/Json.h"
#include "data/GSProgressionRewardData.h"
#include <cstdint>
#include <vector>

namespace kestrel {

struct ResponseGetRewardOfLeagues {
    std::int32_t statusCode = 0;
    GSProgressionRewardData content;
};
KESTREL_RECORD(ResponseGetRewardOfLeagues, statusCode, content)

}  // namespace kestrel
