/*
 * Applies a received server configuration to the local game data that the caller lists in Targets.
 * ConvertData works through heroes, weapons, private skills, bot AI, bot tuning and bot names in
 * that order, and skips parts absent on either side so that local figures stay in force. List
 * position identifies the hero: entry 0 belongs to HeroType 1.
 */
#include "gameserver/GSDataConfig.h"

#include "data/AllCommonSkills.h"
#include "data/HeroDataModel.h"
#include "data/HeroesBotConfig.h"
#include "data/PrivateSkillsConfig.h"
#include "foundation/Util.h"

#include <algorithm>

namespace kestrel {

namespace {
// Drops nulls and repeats but keeps the order, so a table listed twice gets the figures once. The
// linear search suits short lists.
template <class T>
std::vector<T*> Distinct(const std::vector<T*>& tables) {
    std::vector<T*> out;
    for (T* t : tables)
        if (t && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    return out;
}

// Does nothing unless both the local record and the server figures exist.
template <class Record, class Figures>
void ApplySkill(const std::shared_ptr<Record>& local, const std::optional<Figures>& gs) {
    if (local && gs) local->ApplyData(*gs);
}
}  // namespace

// "Ann_Bob" gives "Ann" from positions 0 to 2, then start becomes 4 and the rest, "Bob", ends the
// loop. Doubled or trailing underscores yield empty names, and an empty input yields one empty
// name, which is why ConvertData checks for an empty string first.
std::vector<std::string> GSDataConfig::SplitNames(const std::string& joined) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        std::size_t end = joined.find('_', start);
        names.push_back(joined.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return names;
}

void GSDataConfig::ConvertData(const Targets& targets) {
    try {
        // Heroes: each model shares its server record, raised to the account's level.
        for (std::size_t i = 1; i <= HeroesStats.size(); ++i) {
            HeroStatsData& entry = HeroesStats[i - 1];
            // The type is set from the position, replacing whatever the entry held, and must be
            // set before the model lookup and the copy below use it.
            entry.heroType = static_cast<HeroType>(i);
            std::shared_ptr<HeroDataModel> model =
                targets.heroModel ? targets.heroModel(entry.heroType) : nullptr;
            // The model receives a copy of the entry, not a pointer into HeroesStats.
            if (model) model->SetGsStatsConfig(std::make_shared<HeroStatsData>(entry));
        }

        // Weapons.
        for (kestrel::AllCommonSkills* table : Distinct(targets.weaponTables)) {
            // Here AllCommonSkills is the member list of server figures; the local table class of
            // the same name needs its kestrel:: prefix.
            for (std::size_t h = 1; h <= AllCommonSkills.size(); ++h) {
                std::shared_ptr<CommonSkillConfig> config =
                    table->GetCommonSkillData(static_cast<HeroType>(h));
                if (!config) continue;
                const CommonSkillParent& gs = AllCommonSkills[h - 1];
                // Each weapon is applied on its own, so a hero with only bomb figures keeps its
                // local guns.
                if (gs.bomb && config->bombSkill) config->bombSkill->ApplyGsData(*gs.bomb);
                if (gs.longGun && config->longGunSkill) config->longGunSkill->ApplyGsData(*gs.longGun);
                if (gs.shortGun && config->shortSkillGun) config->shortSkillGun->ApplyGsData(*gs.shortGun);
            }
        }

        // Private skills.
        if (PrivateSkills) {
            const PrivateSkillParent& gs = *PrivateSkills;
            for (PrivateSkillsConfig* table : Distinct(targets.skillTables)) {
                // Each server field is named after a hero and each local one after that hero's
                // skill, so this pairing is the only link between them.
                ApplySkill(table->dashSkillData, gs.tom);
                ApplySkill(table->spraySkillData, gs.jenny);
                ApplySkill(table->smashSkillData, gs.guzo);
                ApplySkill(table->smashLongSkillData, gs.jubas);
                ApplySkill(table->cocoSkillData, gs.copo);
                ApplySkill(table->bullSkillData, gs.chaipa);
                ApplySkill(table->immortalSkillData, gs.poker);
                ApplySkill(table->healSkillData, gs.chihiron);
            }
        }

        // Bot AI.
        if (aiConfigs.size() == kAIConfigCount && targets.applyAIConfigs) targets.applyAIConfigs(aiConfigs);

        // Bot tuning.
        if (HeroesBotConfig && targets.botConfig) targets.botConfig->OnInitGS(*HeroesBotConfig);

        // Bot names.
        if (!botNameArray.empty() && targets.botNames) *targets.botNames = SplitNames(botNameArray);
    } catch (const std::exception& e) {
        // An exception ends the conversion here: sections already applied stay applied, and the
        // later ones are skipped.
        Util::Loged(e);
    }
}

}  // namespace kestrel
