#pragma once
#include "platform/base/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

struct GSProgressionRewardData {
    std::int32_t rewardTypeId = 0;
    std::int32_t rewardValue = 0;
    std::int32_t heroId = 0;

    // Reward kind: rewardTypeId, except that kind 4 names its box by rewardValue.
    std::int32_t GetRewardType() const { return rewardTypeId == 4 ? rewardValue + 4 : rewardTypeId; }
};
KESTREL_RECORD(GSProgressionRewardData, rewardTypeId, rewardValue, heroId)

}  // namespace kestrel
