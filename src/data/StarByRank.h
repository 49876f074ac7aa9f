/*
 * Pairs a star value with a rank figure for RewardBattleConfig's star table.
 */
#pragma once
#include "platform/base/Json.h"

namespace kestrel {

struct StarByRank {
    int star = 0;
    int lessRank = 0;
};
KESTREL_RECORD(StarByRank, star, lessRank)

}  // namespace kestrel
