#pragma once
// Coin and hero-card prices by level. The backend reads the same table to decide upgrades.
#include "data/HeroUpradeData.h"

#include <map>
#include <string>
#include <vector>

namespace kestrel {

class HeroesUpgradeConfig {
public:
    static constexpr const char* kFile = "hero_upgrades.json";

    std::vector<HeroUpradeData> heroUpradeDataByLevel;
    std::map<int, HeroUpradeData> dicHeroUpradeData;

    // Indexes the entries by level; the first entry of a level wins.
    void InitDic();
    // The entry of `level` (raising a hero from L costs the entry of L + 1); a level not in
    // the table gives { kMaxLevelMarker, 0, 0 }.
    HeroUpradeData GetHeroUpradeData(int level) const;

    // Reads and validates the table; throws ContentError naming `file` and the field.
    static HeroesUpgradeConfig FromDocument(const nlohmann::json& document, const std::string& file = kFile);
};

KESTREL_RECORD(HeroesUpgradeConfig, heroUpradeDataByLevel)

}  // namespace kestrel
