#pragma once
#include "data/CheckPoint.h"
#include "platform/base/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

struct GSProgressionRewardData {
    std::int32_t rewardTypeId = 0;
    std::int32_t rewardValue = 0;
    std::int32_t heroId = 0;

    // Reward kind: rewardTypeId, except that type 4 is the box whose id is rewardValue, of kind
    // CheckPoint::BoxKind(rewardValue) (box 1 wooden = kind 4 .. box 6 legendary = kind 9).
    std::int32_t GetRewardType() const {
        return rewardTypeId == CheckPoint::kBoxType ? CheckPoint::BoxKind(rewardValue) : rewardTypeId;
    }
};
KESTREL_RECORD(GSProgressionRewardData, rewardTypeId, rewardValue, heroId)

}  // namespace kestrel
