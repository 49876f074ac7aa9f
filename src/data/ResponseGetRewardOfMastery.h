/*
 * Answer to claiming a mastery reward: a status code with the progression reward as its content.
 */
#pragma once
#include "platform/base/Json.h"
#include "data/GSProgressionRewardData.h"
#include <cstdint>
#include <vector>

namespace kestrel {

struct ResponseGetRewardOfMastery {
    std::int32_t statusCode = 0;
    GSProgressionRewardData content;
};
KESTREL_RECORD(ResponseGetRewardOfMastery, statusCode, content)

}  // namespace kestrel
