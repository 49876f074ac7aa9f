/*
 * Keeps the hero models in a list in content order and in a map for lookup by type, both sharing
 * the same models. InitDic has to run after the list is filled and before account records arrive,
 * since it builds the map AddGsDatas searches and resets the models. Lookups for an unknown hero
 * fall back to a default.
 */
#include "data/HeroesDataConfig.h"

#include "platform/base/Log.h"

namespace kestrel {

void HeroesDataConfig::InitDic() {
    dicHeroes.clear();
    for (const auto& model : heroesData) {
        if (!model) continue;
        model->ResetData();
        // An existing entry is left alone, so a second model of the same type is reset but stays
        // out of lookups by type.
        dicHeroes.emplace(model->heroType, model);
        model->SetLocked();
    }
    Log::Info("init dic hero with :{0}", dicHeroes.size());
}

std::shared_ptr<HeroDataModel> HeroesDataConfig::GetHeroData(HeroType heroType) const {
    auto it = dicHeroes.find(heroType);
    if (it != dicHeroes.end()) return it->second;
    Log::Error("error,hero data is missing ! - {0}", ToString(heroType));
    // Callers get a non-null model, but a fresh one on each call, so changes made to it never
    // reach the list or the map.
    return std::make_shared<HeroDataModel>();
}

void HeroesDataConfig::AddGsDatas(const std::vector<GsHeroData>& records) {
    for (const GsHeroData& record : records) {
        std::optional<HeroType> type = FromValue<HeroType>(record.index);
        auto it = type ? dicHeroes.find(*type) : dicHeroes.end();
        if (it == dicHeroes.end()) {
            Log::Error("Error, You have missing hero :{0} in hero config", record.index);
            continue;
        }
        // The model gets its own copy, so later changes to its level or cards do not reach the
        // caller's records.
        it->second->SetGSData(std::make_shared<GsHeroData>(record));
    }
}

int HeroesDataConfig::GetHeroUnlock(World& world) const {
    int count = 0;
    for (const auto& [type, model] : dicHeroes) {
        if (model->IsUnlock(world)) ++count;
    }
    return count;
}

int HeroesDataConfig::GetHeroLevel(std::uint8_t heroId) const {
    std::optional<HeroType> type = FromValue<HeroType>(heroId);
    auto it = type ? dicHeroes.find(*type) : dicHeroes.end();
    return it == dicHeroes.end() ? 1 : it->second->Level();
}

void HeroesDataConfig::InitiateData() {
    for (const auto& model : heroesData) {
        if (!model) continue;
        // Only the account record changes here: ownership and already raised statistics stay as
        // they were.
        model->gsData->heroLevel = 1;
        model->gsData->heroCard = 0;
        model->gsData->trophies = 0;
    }
}

void HeroesDataConfig::SetSkillConfigs(const std::shared_ptr<AllCommonSkills>& weapons,
                                       const std::shared_ptr<PrivateSkillsConfig>& skills) {
    for (const auto& model : heroesData) {
        if (model) model->SetSkillConfigs(weapons, skills);
    }
}

void to_json(nlohmann::json& j, const HeroesDataConfig& c) {
    j = nlohmann::json::object();
    j["heroesData"] = nlohmann::json::array();
    for (const auto& model : c.heroesData) j["heroesData"].push_back(*model);
}

void from_json(const nlohmann::json& j, HeroesDataConfig& c) {
    json::ExpectObject(j);
    // dicHeroes is not rebuilt by reading, so InitDic must follow.
    std::vector<HeroDataModel> models;
    json::ReadMember(j, "heroesData", models);
    c.heroesData.clear();
    for (auto& m : models) c.heroesData.push_back(std::make_shared<HeroDataModel>(std::move(m)));
}

}  // namespace kestrel
