/*
 * Carries the leaderboard entries as a list, empty by default, with no status code.
 */
#pragma once
#include "platform/base/Json.h"
#include "data/GSLeaderboardData.h"
#include <cstdint>
#include <vector>

namespace kestrel {

struct ResponseLeaderboard {
    std::vector<GSLeaderboardData> data;
};
KESTREL_RECORD(ResponseLeaderboard, data)

}  // namespace kestrel
