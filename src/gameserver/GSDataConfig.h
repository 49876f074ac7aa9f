#pragma once
// The server's game configuration ("STATCONFIG") and how it is laid over the local tables.
//
// Every part is optional: a part the server leaves out (an empty list, an absent record or
// an empty name list) leaves the local figures as they are.
#include "data/GSHeroesBotConfig.h"
#include "data/HeroStatsData.h"
#include "foundation/HeroType.h"
#include "gameserver/CommonSkillParent.h"
#include "gameserver/GSAIConfig.h"
#include "gameserver/PrivateSkillParent.h"
#include "platform/base/Json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class AllCommonSkills;
class HeroDataModel;
class HeroesBotConfig;
class PrivateSkillsConfig;

struct GSDataConfig {
    std::vector<CommonSkillParent> AllCommonSkills;  // entry i: hero type i + 1
    std::vector<HeroStatsData> HeroesStats;          // entry i: hero type i + 1
    std::optional<PrivateSkillParent> PrivateSkills;
    std::optional<GSHeroesBotConfig> HeroesBotConfig;
    std::vector<GSAIConfig> aiConfigs;  // used only with exactly kAIConfigCount entries
    std::string botNameArray;           // names joined by underscores

    static constexpr std::size_t kAIConfigCount = 4;

    // What the configuration is laid over; any of them may be absent.
    struct Targets {
        // The lobby's hero model of a hero type, or null.
        std::function<std::shared_ptr<HeroDataModel>(HeroType)> heroModel;
        // Weapon and skill tables (the lobby's and the battle's; the same table listed twice
        // is changed once).
        std::vector<kestrel::AllCommonSkills*> weaponTables;
        std::vector<PrivateSkillsConfig*> skillTables;
        // Default, against bots, against players, tutorial.
        std::function<void(const std::vector<GSAIConfig>&)> applyAIConfigs;
        kestrel::HeroesBotConfig* botConfig = nullptr;
        std::vector<std::string>* botNames = nullptr;
    };

    // Applies the parts in order (heroes, weapons, private skills, bot AI, bot tuning, bot
    // names); an exception is logged as "[ex] ..." and the remaining parts are skipped.
    void ConvertData(const Targets& targets);

    // The pieces between underscores, empty ones included: "a_b__c" -> {"a", "b", "", "c"}.
    static std::vector<std::string> SplitNames(const std::string& joined);
};
KESTREL_RECORD(GSDataConfig, AllCommonSkills, HeroesStats, PrivateSkills, HeroesBotConfig, aiConfigs,
               botNameArray)

}  // namespace kestrel
