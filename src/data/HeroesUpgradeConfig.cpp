/*
 * Turns the upgrade price document into a checked table and answers price lookups from it.
 * FromDocument looks at the raw JSON first, then at the converted entries, and returns a table
 * whose map is still empty. InitDic has to run before GetHeroUpradeData can find a level.
 */
#include "data/HeroesUpgradeConfig.h"

#include "data/HeroContentRules.h"

#include <set>

namespace kestrel {

void HeroesUpgradeConfig::InitDic() {
    // Clearing first lets a rerun pick up changed entries, since emplace leaves a key that is
    // already present untouched.
    dicHeroUpradeData.clear();
    for (const HeroUpradeData& entry : heroUpradeDataByLevel) dicHeroUpradeData.emplace(entry.Level, entry);
}

HeroUpradeData HeroesUpgradeConfig::GetHeroUpradeData(int level) const {
    auto it = dicHeroUpradeData.find(level);
    if (it == dicHeroUpradeData.end()) return {HeroUpradeData::kMaxLevelMarker, 0, 0};
    return it->second;
}

HeroesUpgradeConfig HeroesUpgradeConfig::FromDocument(const nlohmann::json& document, const std::string& file) {
    using R = HeroContentRules;
    R::KnownMembers<HeroesUpgradeConfig>(document, file, "");
    ContentFiles::RequireMembers(document, {"heroUpradeDataByLevel"}, file);
    const nlohmann::json& list = document["heroUpradeDataByLevel"];
    if (list.is_array()) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            R::KnownMembers<HeroUpradeData>(list[i], file, R::Index("heroUpradeDataByLevel", i));
        }
    }
    HeroesUpgradeConfig table = ContentFiles::Read<HeroesUpgradeConfig>(document, file);
    std::set<int> levels;
    for (std::size_t i = 0; i < table.heroUpradeDataByLevel.size(); ++i) {
        const HeroUpradeData& e = table.heroUpradeDataByLevel[i];
        std::string at = R::Index("heroUpradeDataByLevel", i);
        R::Require(e.Level >= 2 && e.Level < HeroUpradeData::kMaxLevelMarker, file, at + ".Level",
                   "must be a level from 2 up");
        // insert reports a repeated level through second, while the set sorts the levels for the
        // gap check below.
        R::Require(levels.insert(e.Level).second, file, at + ".Level", "level " + std::to_string(e.Level) + " appears twice");
        R::Require(e.CoinRequired >= 0, file, at + ".CoinRequired", "must not be negative");
        R::Require(e.HeroCardRequired >= 0, file, at + ".HeroCardRequired", "must not be negative");
    }
    // Levels follow one another from 2, or a hero would stop below the table's top.
    int expected = 2;
    // With levels 2, 3 and 5 the walk expects 4 when it meets 5 and reports level 4 as missing. An
    // empty set passes.
    for (int level : levels) {
        R::Require(level == expected, file, "heroUpradeDataByLevel", "level " + std::to_string(expected) + " is missing");
        ++expected;
    }
    return table;
}

}  // namespace kestrel
