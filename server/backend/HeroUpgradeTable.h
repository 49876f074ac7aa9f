#pragma once
#include "platform/base/Json.h"

#include <vector>

namespace kestrel::backend {

// Upgrade prices (content/hero_upgrades.json): raising a hero from level L costs entry L + 1.
struct HeroUpgradeTable {
    struct Entry {
        int Level = 0;
        int CoinRequired = 0;
        int HeroCardRequired = 0;
    };
    std::vector<Entry> heroUpradeDataByLevel;

    // The first entry of the level, or nullptr at the highest level.
    const Entry* Find(int level) const;
};
KESTREL_RECORD(HeroUpgradeTable::Entry, Level, CoinRequired, HeroCardRequired)
KESTREL_RECORD(HeroUpgradeTable, heroUpradeDataByLevel)

}  // namespace kestrel::backend
