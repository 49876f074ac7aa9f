#pragma once
#include "platform/base/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

// The account as the backend sends it.
struct GSUserData {
    std::int32_t IsInitiateAccount = 0;  // 1 once the game account exists
    std::string displayName;
    std::int64_t serverTime = 0;
    std::int32_t coin = 0;
    std::int32_t gem = 0;
    std::int32_t league = 0;
    std::int32_t trophies = 0;
    std::uint8_t heroSelectedId = 0;
    std::string country;
    std::int32_t checkPointIndex = 0;
};
KESTREL_RECORD(GSUserData, IsInitiateAccount, displayName, serverTime, coin, gem, league, trophies, heroSelectedId, country, checkPointIndex)

}  // namespace kestrel
