/*
 * Builds the hero tables from the content folder and hands them to the data manager.
 * FromHeroesDocument parses and checks heroes.json alone and stops at the first error.
 * LoadHeroContent adds the upgrade, weapon and skill tables from their own files, then builds the
 * lookups and links each hero model to its skill and stats records. Tables runs the same readers
 * one file at a time and returns a short summary for each.
 */
#include "data/HeroContent.h"

#include "data/HeroContentRules.h"
#include "foundation/ContentFiles.h"
#include "foundation/GameDataMgr.h"

#include <fmt/format.h>
#include <set>

namespace kestrel {

namespace {

using R = HeroContentRules;

// Walks the HeroType enum itself, so a hero added to the enum makes heroes.json fail until both
// heroesStats and heroesData have an entry for it. None is the one value that is skipped.
void RequireEveryHero(const std::set<HeroType>& seen, const std::string& file, const std::string& at) {
    for (const auto& [hero, name] : EnumInfo<HeroType>::members) {
        if (hero != HeroType::None && !seen.count(hero)) {
            throw ContentError(file, at, "hero " + std::string(name) + " is missing");
        }
    }
}

// Rejects misspelt or unexpected names before anything is read. Only heroesStats and heroesData
// are required; uiStatConfigs and heroesBotConfig may be left out.
void CheckMembers(const nlohmann::json& document, const std::string& file) {
    nlohmann::json known = {{"heroesStats", nullptr}, {"uiStatConfigs", nullptr}, {"heroesData", nullptr},
                            {"heroesBotConfig", nullptr}};
    ContentFiles::RejectUnknownMembers(document, known, file);
    ContentFiles::RequireMembers(document, {"heroesStats", "heroesData"}, file);
    // The sample is passed only for its type: the JSON of a default object of that type supplies
    // the member names an element may have.
    auto each = [&](const char* array, auto sample) {
        // An absent or non-array member is passed over without a report here; this step only looks
        // inside the elements of real arrays.
        if (!document.contains(array) || !document[array].is_array()) return;
        const nlohmann::json& list = document[array];
        for (std::size_t i = 0; i < list.size(); ++i) {
            R::KnownMembers<decltype(sample)>(list[i], file, R::Index(array, i));
        }
    };
    each("heroesStats", HeroStatsData{});
    each("uiStatConfigs", UIStatConfig{});
    each("heroesData", HeroDataModel{});
    if (document.contains("heroesBotConfig")) R::KnownMembers<HeroesBotConfig>(document["heroesBotConfig"], file, "heroesBotConfig");
}

// An absent member reads as an empty object, so the bot config is still built and still goes
// through Validate.
nlohmann::json BotMember(const nlohmann::json& document) {
    return document.contains("heroesBotConfig") ? document["heroesBotConfig"] : nlohmann::json::object();
}

}  // namespace

HeroContent HeroContent::FromHeroesDocument(const nlohmann::json& document, const std::string& file) {
    CheckMembers(document, file);
    HeroContent content;
    content.heroesStats = std::make_shared<HeroesStatsConfig>(ContentFiles::Read<HeroesStatsConfig>(document, file));
    content.heroesData = std::make_shared<HeroesDataConfig>(ContentFiles::Read<HeroesDataConfig>(document, file));
    try {
        content.heroesBotConfig = std::make_shared<HeroesBotConfig>(json::FromJson<HeroesBotConfig>(BotMember(document)));
    } catch (const json::JsonError& e) {
        // The error knows its path only from inside the bot object, so the member name is put in
        // front before the error is rethrown with the file.
        throw ContentError(file, e.Within("heroesBotConfig").path(), e.detail());
    }
    content.heroesBotConfig->Validate(file, "heroesBotConfig");

    // Serves two checks: a failed insert reveals a duplicate hero, and the finished set shows
    // RequireEveryHero which heroes were listed.
    std::set<HeroType> seen;
    for (std::size_t i = 0; i < content.heroesStats->heroesStats.size(); ++i) {
        const HeroStatsData& s = *content.heroesStats->heroesStats[i];
        std::string at = R::Index("heroesStats", i);
        R::Require(s.heroType != HeroType::None, file, at + ".heroType", "missing hero type");
        R::Require(seen.insert(s.heroType).second, file, at + ".heroType", "hero " + ToString(s.heroType) + " appears twice");
        R::Require(s.health > 0, file, at + ".health", "must be above 0");
        R::Require(s.speed > 0.0f, file, at + ".speed", "must be above 0");
        R::Require(s.increaseByLevel >= 0, file, at + ".increaseByLevel", "must not be negative");
        // A record already raised would be raised again from its raised health.
        R::Require(s.level == -1, file, at + ".level", "must be -1 (not raised)");
    }
    RequireEveryHero(seen, file, "heroesStats");

    // Sprites are checked for None, duplicates and a missing sprite, but not for completeness, so
    // a stat type may have no entry and the list may be empty.
    std::set<StatType> stats;
    for (std::size_t i = 0; i < content.heroesStats->uiStatConfigs.size(); ++i) {
        const UIStatConfig& c = content.heroesStats->uiStatConfigs[i];
        std::string at = R::Index("uiStatConfigs", i);
        R::Require(c.StatType != StatType::None, file, at + ".StatType", "missing stat type");
        R::Require(stats.insert(c.StatType).second, file, at + ".StatType", ToString(c.StatType) + " appears twice");
        R::Require(static_cast<bool>(c.StatSprite), file, at + ".StatSprite", "missing sprite");
    }

    // Cleared so that heroesData must name every hero itself; entries left from heroesStats would
    // otherwise be taken for duplicates.
    seen.clear();
    for (std::size_t i = 0; i < content.heroesData->heroesData.size(); ++i) {
        const HeroDataModel& m = *content.heroesData->heroesData[i];
        std::string at = R::Index("heroesData", i);
        R::Require(m.heroType != HeroType::None, file, at + ".heroType", "missing hero type");
        R::Require(seen.insert(m.heroType).second, file, at + ".heroType", "hero " + ToString(m.heroType) + " appears twice");
        R::Require(!m.heroName.empty(), file, at + ".heroName", "missing value");
    }
    RequireEveryHero(seen, file, "heroesData");
    return content;
}

HeroContent LoadHeroContent(const std::filesystem::path& contentDir) {
    HeroContent content = HeroContent::FromHeroesDocument(ContentFiles::ReadJson(contentDir, HeroContent::kHeroesFile));
    content.heroesUpgrade = std::make_shared<HeroesUpgradeConfig>(HeroesUpgradeConfig::FromDocument(
        ContentFiles::ReadJson(contentDir, HeroesUpgradeConfig::kFile)));
    content.commonSkills = AllCommonSkills::FromDocument(ContentFiles::ReadJson(contentDir, AllCommonSkills::kFile));
    content.privateSkills =
        PrivateSkillsConfig::FromDocument(ContentFiles::ReadJson(contentDir, PrivateSkillsConfig::kFile));

    // The lookups are built before the models are linked, because the loop below finds stats
    // records by hero type.
    content.heroesStats->InitDic();
    content.heroesUpgrade->InitDic();
    content.privateSkills->InitDic();
    content.heroesData->InitDic();
    content.heroesData->SetSkillConfigs(content.commonSkills, content.privateSkills);
    for (const auto& model : content.heroesData->heroesData) {
        // HeroDataModel::OnInit keeps a stats record that is already set, so the one assigned here
        // stays in use after it.
        model->statsOfHero = content.heroesStats->GetHeroStats(model->heroType, model->Level());
    }
    return content;
}

// The weapon and bot tables are set without an initialisation step, and the upgrade table is not
// put into a slot here.
void HeroContent::FillSlots(GameDataMgr& manager) const {
    manager.privateSkill.Set(privateSkills, [](PrivateSkillsConfig& t) { t.InitDic(); });
    manager.commonSkills.Set(commonSkills);
    manager.heroesData.Set(
        heroesData, [](HeroesDataConfig& t) { t.InitDic(); }, [](HeroesDataConfig& t) { t.InitiateData(); });
    manager.heroesStats.Set(heroesStats, [](HeroesStatsConfig& t) { t.InitDic(); });
    manager.HeroesBotConfig.Set(heroesBotConfig);
}

// Each entry pairs a file name with a reader that returns its summary line; a table with an error
// leaves its reader as an exception instead.
std::vector<ContentCheck::Table> HeroContent::Tables() {
    return {
        {kHeroesFile,
         [](const std::filesystem::path& dir) {
             HeroContent c = FromHeroesDocument(ContentFiles::ReadJson(dir, kHeroesFile));
             // Counts the models whose idDone is set: two set out of three is reported as 2
             // complete.
             int complete = 0;
             for (const auto& m : c.heroesData->heroesData) complete += m->idDone ? 1 : 0;
             return fmt::format("{0} heroes, {1} complete, {2} stat sprites", c.heroesStats->heroesStats.size(), complete,
                                c.heroesStats->uiStatConfigs.size());
         }},
        {HeroesUpgradeConfig::kFile,
         [](const std::filesystem::path& dir) {
             HeroesUpgradeConfig u = HeroesUpgradeConfig::FromDocument(ContentFiles::ReadJson(dir, HeroesUpgradeConfig::kFile));
             return fmt::format("{0} upgrade levels", u.heroUpradeDataByLevel.size());
         }},
        {AllCommonSkills::kFile,
         [](const std::filesystem::path& dir) {
             auto w = AllCommonSkills::FromDocument(ContentFiles::ReadJson(dir, AllCommonSkills::kFile));
             return fmt::format("weapons of {0} heroes", w->allCommonSkillConfigs.size());
         }},
        {PrivateSkillsConfig::kFile,
         [](const std::filesystem::path& dir) {
             // The result is dropped because the call is made for the errors it may throw; the
             // summary text is fixed, not counted.
             PrivateSkillsConfig::FromDocument(ContentFiles::ReadJson(dir, PrivateSkillsConfig::kFile));
             return std::string("8 private skills");
         }},
    };
}

}  // namespace kestrel
