/*
 * Looks up hero statistics by type and picks the sprite for a stat name. InitDic turns the two
 * loaded lists into the maps the lookups read, so it must run after loading and again after the
 * lists change. A sprite search first takes the name as a stat's own name, then falls back to
 * fixed rules on name and type.
 */
#include "data/HeroesStatsConfig.h"

#include "foundation/PrivateSkillType.h"
#include "foundation/StatParam.h"
#include "platform/base/Log.h"

#include <algorithm>
#include <cctype>

namespace kestrel {

namespace {
std::string Upper(std::string text) {
    // toupper is undefined for negative values other than EOF, so each character is taken as
    // unsigned char first.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}
}  // namespace

void HeroesStatsConfig::InitDic() {
    dicStats.clear();
    dicUIStats.clear();
    dicStatTypes.clear();
    for (const auto& stats : heroesStats) {
        if (stats) dicStats.emplace(stats->heroType, stats);
    }
    for (const UIStatConfig& config : uiStatConfigs) {
        dicUIStats.emplace(config.StatType, config);
        dicStatTypes.emplace(ToString(config.StatType), config.StatType);
    }
}

std::shared_ptr<HeroStatsData> HeroesStatsConfig::GetHeroStats(HeroType heroType, int level) const {
    auto it = dicStats.find(heroType);
    // The stored record itself is returned, whatever level was asked for: raising it changes it
    // for all who share it.
    if (it != dicStats.end()) return it->second;
    Log::Error("Missing stats of hero {0}", ToString(heroType));
    Log::Error("GetHeroStats is missing level:{0}", std::max(1, level));
    return std::make_shared<HeroStatsData>();
}

Sprite HeroesStatsConfig::SpriteOf(StatType stat) const {
    auto it = dicUIStats.find(stat);
    return it == dicUIStats.end() ? Sprite{} : it->second.StatSprite;
}

bool HeroesStatsConfig::TryToGetStatSprite(const std::string& type, const std::string& name, Sprite& sprite) const {
    auto named = dicStatTypes.find(name);
    if (named != dicStatTypes.end()) {
        Sprite direct = SpriteOf(named->second);
        // A name that is listed but has no sprite does not end the search; the rules on name and
        // type still get a try.
        if (direct) {
            sprite = direct;
            return true;
        }
    }
    sprite = GetUniqueStatSprite(type, name);
    return static_cast<bool>(sprite);
}

Sprite HeroesStatsConfig::GetUniqueStatSprite(const std::string& type, const std::string& name) const {
    const std::string upperName = Upper(name);
    const std::string upperType = Upper(type);
    for (int i = 1; i <= 8; ++i) {
        if (upperName == Upper(ToString(static_cast<PrivateSkillType>(i)))) {
            // Skill stats must follow StatType::Skill in the order of PrivateSkillType: the skill
            // numbered 3 takes the sprite of the stat 3 places after Skill.
            return SpriteOf(static_cast<StatType>(static_cast<int>(StatType::Skill) + i));
        }
    }
    if (name == StatParam::BOMB) return SpriteOf(StatType::Bomb);
    if (name == StatParam::LONGGUN) return SpriteOf(StatType::Longgun);
    if (name == StatParam::SHORTGUN) return SpriteOf(StatType::Shortgun);
    // A radius or spread angle is ambiguous alone, so the type decides: the radius of a bomb gives
    // the Bomb sprite, that of a skill the Range one.
    if (upperName == StatParam::RADIUS && upperType == StatParam::BOMB) return SpriteOf(StatType::Bomb);
    if (upperName == StatParam::RADIUS && upperType == StatParam::SKILL) return SpriteOf(StatType::Range);
    if (name == StatParam::DURATION) return SpriteOf(StatType::Cooldown);
    if (upperName == StatParam::SPREAD_ANGLE && upperType == StatParam::SHORTGUN) return SpriteOf(StatType::Shortgun);
    if (upperName == StatParam::SPREAD_ANGLE && upperType == StatParam::SKILL) return SpriteOf(StatType::Range);
    return {};
}

void to_json(nlohmann::json& j, const HeroesStatsConfig& c) {
    j = nlohmann::json::object();
    j["heroesStats"] = nlohmann::json::array();
    for (const auto& stats : c.heroesStats) j["heroesStats"].push_back(*stats);
    j["uiStatConfigs"] = c.uiStatConfigs;
}

void from_json(const nlohmann::json& j, HeroesStatsConfig& c) {
    json::ExpectObject(j);
    std::vector<HeroStatsData> stats;
    json::ReadMember(j, "heroesStats", stats);
    c.heroesStats.clear();
    // dicStats keeps its former records until InitDic runs again.
    for (auto& s : stats) c.heroesStats.push_back(std::make_shared<HeroStatsData>(s));
    json::ReadMember(j, "uiStatConfigs", c.uiStatConfigs);
}

}  // namespace kestrel
