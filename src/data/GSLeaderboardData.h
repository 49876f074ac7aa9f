/*
 * Plain data for one ranked player, exchanged as JSON; fields start empty or zero, and `when` is
 * kept as unparsed text.
 */
#pragma once
#include "platform/base/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

// One leaderboard row.
struct GSLeaderboardData {
    std::string userId;
    std::int32_t trophies = 0;
    std::string when;
    std::string city;
    std::string country;
    std::string userName;
    std::int32_t rank = 0;
};
KESTREL_RECORD(GSLeaderboardData, userId, trophies, when, city, country, userName, rank)

}  // namespace kestrel
