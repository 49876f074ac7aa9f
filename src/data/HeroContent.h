#pragma once
// The hero, weapon and skill tables read from the content folder, checked and with their
// lookups built; the hero models are wired to the skill records and hold the content's
// stats records until the server configuration replaces them.
#include "data/AllCommonSkills.h"
#include "data/HeroesBotConfig.h"
#include "data/HeroesDataConfig.h"
#include "data/HeroesStatsConfig.h"
#include "data/HeroesUpgradeConfig.h"
#include "data/PrivateSkillsConfig.h"
#include "foundation/ContentCheck.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class GameDataMgr;

struct HeroContent {
    // heroes.json: heroesStats, uiStatConfigs, heroesData and heroesBotConfig.
    static constexpr const char* kHeroesFile = "heroes.json";

    std::shared_ptr<HeroesStatsConfig> heroesStats;
    std::shared_ptr<HeroesDataConfig> heroesData;
    std::shared_ptr<HeroesBotConfig> heroesBotConfig;
    std::shared_ptr<HeroesUpgradeConfig> heroesUpgrade;
    std::shared_ptr<AllCommonSkills> commonSkills;
    std::shared_ptr<PrivateSkillsConfig> privateSkills;

    // Reads heroes.json from a parsed document; throws ContentError naming `file` and the field.
    static HeroContent FromHeroesDocument(const nlohmann::json& document, const std::string& file = kHeroesFile);

    // Puts the tables into the data manager's slots with their initialisations (lookups on
    // Initiate; a new account's hero records on InitiateData).
    void FillSlots(GameDataMgr& manager) const;

    // The four tables for the headless content check, each read on its own.
    static std::vector<ContentCheck::Table> Tables();
};

// Reads every hero table below `contentDir`; throws ContentError naming the file and field.
HeroContent LoadHeroContent(const std::filesystem::path& contentDir);

}  // namespace kestrel
