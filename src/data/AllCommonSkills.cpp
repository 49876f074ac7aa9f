/*
 * Loads the table of each hero's three weapons from JSON and looks entries up by hero.
 * FromDocument is the checked way in: it walks the raw document for member names, reads it into
 * typed records through from_json, checks their values, and lastly checks that no hero is left
 * out. The order matters, since the raw names are gone after the read and the value checks need
 * the records. The string named at carries the path of the entry being checked into the messages.
 */
#include "data/AllCommonSkills.h"

#include "data/HeroContentRules.h"

#include <set>

namespace kestrel {

// The first match wins and a null entry is passed over. Callers must handle nullptr, which follows
// the logged error.
std::shared_ptr<CommonSkillConfig> AllCommonSkills::GetCommonSkillData(HeroType heroType) const {
    for (const auto& config : allCommonSkillConfigs) {
        if (config && config->heroType == heroType) return config;
    }
    Log::Error("Missing common skill data of hero type:{0}", ToString(heroType));
    return nullptr;
}

void to_json(nlohmann::json& j, const AllCommonSkills& c) {
    j = nlohmann::json::object();
    j["allCommonSkillConfigs"] = nlohmann::json::array();
    // Dereferences each entry, so unlike the lookup this needs a table without nulls.
    for (const auto& config : c.allCommonSkillConfigs) j["allCommonSkillConfigs"].push_back(*config);
}

void from_json(const nlohmann::json& j, AllCommonSkills& c) {
    json::ExpectObject(j);
    std::vector<CommonSkillConfig> configs;
    json::ReadMember(j, "allCommonSkillConfigs", configs);
    // The old entries are dropped after the read, so an exception thrown by it leaves c as it was.
    c.allCommonSkillConfigs.clear();
    // Each record is moved into its own shared pointer, so an entry handed out by
    // GetCommonSkillData can outlive the table.
    for (auto& config : configs) c.allCommonSkillConfigs.push_back(std::make_shared<CommonSkillConfig>(std::move(config)));
}

namespace {

// The expected type ties a record to its slot: a shotgun record under bombSkill fails on skillType
// even if its numbers are in range.
void CheckWeapon(const BaseCommonSkillData& w, CommonSkillType expected, const std::string& file,
                 const std::string& at) {
    using R = HeroContentRules;
    R::Require(w.skillType == expected, file, at + ".skillType", "must be " + ToString(expected));
    R::Require(w.damage > 0, file, at + ".damage", "must be above 0");
    R::Require(w.range > 0.0f, file, at + ".range", "must be above 0");
    R::Require(w.cooldown > 0.0f, file, at + ".cooldown", "must be above 0");
    R::Require(w.increasePercent >= 0.0f, file, at + ".increasePercent", "must not be negative");
    R::Require(w.spriteIcons.size() == 4, file, at + ".spriteIcons", "needs 4 icons (none, common, silver, gold)");
    R::Require(w.damageIncreaseByLevel.size() == 2, file, at + ".damageIncreaseByLevel",
               "needs 2 bonuses (silver, gold)");
    // Zero is allowed: a level may add nothing.
    for (std::size_t i = 0; i < w.damageIncreaseByLevel.size(); ++i) {
        R::Require(w.damageIncreaseByLevel[i] >= 0, file, R::Index(at + ".damageIncreaseByLevel", i),
                   "must not be negative");
    }
}

}  // namespace

std::shared_ptr<AllCommonSkills> AllCommonSkills::FromDocument(const nlohmann::json& document,
                                                               const std::string& file) {
    using R = HeroContentRules;
    R::KnownMembers<AllCommonSkills>(document, file, "");
    // A missing or misshapen list is passed over here and left to the typed read below.
    if (document.is_object() && document.contains("allCommonSkillConfigs") &&
        document["allCommonSkillConfigs"].is_array()) {
        const nlohmann::json& list = document["allCommonSkillConfigs"];
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string at = R::Index("allCommonSkillConfigs", i);
            R::KnownMembers<CommonSkillConfig>(list[i], file, at);
            if (!list[i].is_object()) continue;
            // On a const json, [] with a missing key is undefined, so contains is asked first.
            if (list[i].contains("bombSkill")) R::KnownMembers<BombSkillData>(list[i]["bombSkill"], file, at + ".bombSkill");
            if (list[i].contains("longGunSkill")) {
                R::KnownMembers<LongGunSkillData>(list[i]["longGunSkill"], file, at + ".longGunSkill");
            }
            if (list[i].contains("shortSkillGun")) {
                R::KnownMembers<ShortGunSkillData>(list[i]["shortSkillGun"], file, at + ".shortSkillGun");
            }
        }
    }
    auto table = std::make_shared<AllCommonSkills>(ContentFiles::Read<AllCommonSkills>(document, file));

    std::set<HeroType> seen;
    for (std::size_t i = 0; i < table->allCommonSkillConfigs.size(); ++i) {
        const CommonSkillConfig& c = *table->allCommonSkillConfigs[i];
        std::string at = R::Index("allCommonSkillConfigs", i);
        R::Require(c.heroType != HeroType::None, file, at + ".heroType", "missing hero type");
        // insert reports false for a hero already in the set, so the later of two entries is the
        // one named.
        R::Require(seen.insert(c.heroType).second, file, at + ".heroType",
                   "hero " + ToString(c.heroType) + " appears twice");
        CheckWeapon(*c.bombSkill, CommonSkillType::bomb, file, at + ".bombSkill");
        CheckWeapon(*c.longGunSkill, CommonSkillType::longGun, file, at + ".longGunSkill");
        CheckWeapon(*c.shortSkillGun, CommonSkillType::shortgun, file, at + ".shortSkillGun");
        R::Require(c.bombSkill->radius > 0, file, at + ".bombSkill.radius", "must be above 0");
        // 180 passes; 0 and 180.5 do not.
        R::Require(c.shortSkillGun->spreadAngle > 0.0f && c.shortSkillGun->spreadAngle <= 180.0f, file,
                   at + ".shortSkillGun.spreadAngle", "must be above 0 and at most 180 degrees");
        R::Require(c.shortSkillGun->bulletNumber >= 1, file, at + ".shortSkillGun.bulletNumber", "must be at least 1");
    }
    // Together with the duplicate check this means exactly one entry per hero other than None, so
    // a hero added to the enum needs an entry in the file too.
    for (const auto& [hero, name] : EnumInfo<HeroType>::members) {
        if (hero == HeroType::None) continue;
        R::Require(seen.count(hero) == 1, file, "allCommonSkillConfigs", "no weapons for hero " + std::string(name));
    }
    return table;
}

}  // namespace kestrel
