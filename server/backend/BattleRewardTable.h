#pragma once
#include "platform/base/Json.h"

#include <vector>

namespace kestrel::backend {

// Server-only battle figures (content/server/battle.json): coins by rank and the box drop chances.
struct BattleRewardTable {
    struct BoxChance {
        int boxId = 0;  // 0 = no box
        int weight = 0;
    };
    struct BoxDrop {
        int lessRank = 0;  // applies from this rank on, until a later entry takes over
        std::vector<BoxChance> chances;
    };

    std::vector<int> coinsByRank;  // entry r - 1 for rank r; ranks past the end take the last entry
    std::vector<BoxDrop> boxDrops;

    int CoinsForRank(int rank) const;
    // The drop entry of a rank: the last whose lessRank <= rank (nullptr when none).
    const BoxDrop* DropForRank(int rank) const;
};
KESTREL_RECORD(BattleRewardTable::BoxChance, boxId, weight)
KESTREL_RECORD(BattleRewardTable::BoxDrop, lessRank, chances)
KESTREL_RECORD(BattleRewardTable, coinsByRank, boxDrops)

}  // namespace kestrel::backend
