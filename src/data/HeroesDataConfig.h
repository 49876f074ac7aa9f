#pragma once
// The hero models, one per hero in content order, and the lookup by hero type.
#include "data/HeroDataModel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class HeroesDataConfig {
public:
    std::vector<std::shared_ptr<HeroDataModel>> heroesData;
    std::map<HeroType, std::shared_ptr<HeroDataModel>> dicHeroes;

    // Resets and locks every model and indexes them by hero type (the first wins).
    void InitDic();
    // The model, or a new empty one (not stored) with "error,hero data is missing ! - {0}".
    std::shared_ptr<HeroDataModel> GetHeroData(HeroType heroType) const;
    // The account's records: each known hero takes its record and is owned; an unknown one
    // is skipped with "Error, You have missing hero :{0} in hero config".
    void AddGsDatas(const std::vector<GsHeroData>& records);
    // Number of unlocked heroes (developer mode of `world` unlocks all).
    int GetHeroUnlock(World& world) const;
    // The hero's level; 1 for an unknown id.
    int GetHeroLevel(std::uint8_t heroId) const;
    // A new account: every model back to level 1 with no cards or trophies.
    void InitiateData();
    // Gives every model the weapon and private-skill records it builds its tables from.
    void SetSkillConfigs(const std::shared_ptr<AllCommonSkills>& weapons, const std::shared_ptr<PrivateSkillsConfig>& skills);
};

void to_json(nlohmann::json& j, const HeroesDataConfig& c);
void from_json(const nlohmann::json& j, HeroesDataConfig& c);

}  // namespace kestrel
