/*
 * Lookups over the reward, box, upgrade and store tables, each a plain scan or index. The pointers
 * returned lead into the table itself, so they must not outlive it, and null means no entry
 * matched.
 */
#include "server/backend/AccountTable.h"
#include "server/backend/BattleRewardTable.h"
#include "server/backend/BoxContentTable.h"
#include "server/backend/HeroUpgradeTable.h"
#include "server/backend/StoreCatalog.h"

#include <algorithm>

namespace kestrel::backend {

// With four entries, rank 6 becomes min(6, 4) - 1 = index 3; rank 1 reads index 0.
int BattleRewardTable::CoinsForRank(int rank) const {
    if (rank < 1 || coinsByRank.empty()) return 0;
    // Ranks past the table (rooms of players and bots) take the last place's coins.
    return coinsByRank[std::min<std::size_t>(static_cast<std::size_t>(rank), coinsByRank.size()) - 1];
}

// The last match wins, so entries must be listed by rising lessRank: with 1 and 4, rank 3 gets the
// first and rank 5 the second.
const BattleRewardTable::BoxDrop* BattleRewardTable::DropForRank(int rank) const {
    const BoxDrop* found = nullptr;
    for (const BoxDrop& d : boxDrops)
        if (d.lessRank <= rank) found = &d;
    return found;
}

const BoxContentTable::Rule* BoxContentTable::Find(int boxId) const {
    for (const Rule& r : boxes)
        if (r.boxId == boxId) return &r;
    return nullptr;
}

const HeroUpgradeTable::Entry* HeroUpgradeTable::Find(int level) const {
    for (const Entry& e : heroUpradeDataByLevel)
        if (e.Level == level) return &e;
    return nullptr;
}

const StoreCatalog::Product* StoreCatalog::Find(const std::string& productId) const {
    for (const Product& p : products)
        if (p.productId == productId) return &p;
    return nullptr;
}

}  // namespace kestrel::backend
