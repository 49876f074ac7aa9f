#pragma once
// Base statistics of every hero and the sprites of the stat types.
#include "data/HeroStatsData.h"
#include "data/UIStatConfig.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class HeroesStatsConfig {
public:
    std::vector<std::shared_ptr<HeroStatsData>> heroesStats;
    std::vector<UIStatConfig> uiStatConfigs;

    std::map<HeroType, std::shared_ptr<HeroStatsData>> dicStats;
    std::map<StatType, UIStatConfig> dicUIStats;
    std::map<std::string, StatType> dicStatTypes;

    // Builds the three lookups; the first entry of a hero or stat type wins.
    void InitDic();
    // The hero's shared record as it stands (`level` is only reported when the hero is
    // missing: then "Missing stats of hero {0}" and a new record).
    std::shared_ptr<HeroStatsData> GetHeroStats(HeroType heroType, int level) const;
    // The sprite for a stat-table row `name` of the detail `type` ("BOMB", "SKILL", ...).
    bool TryToGetStatSprite(const std::string& type, const std::string& name, Sprite& sprite) const;
    Sprite GetUniqueStatSprite(const std::string& type, const std::string& name) const;

private:
    Sprite SpriteOf(StatType stat) const;
};

void to_json(nlohmann::json& j, const HeroesStatsConfig& c);
void from_json(const nlohmann::json& j, HeroesStatsConfig& c);

}  // namespace kestrel
