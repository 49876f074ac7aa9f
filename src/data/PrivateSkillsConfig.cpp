/*
 * Loads one record for each kind of private skill, checks it and finds it by skill type.
 * FromDocument converts the document, then tests each record together with its raw JSON. It does
 * not fill dicSkillsData, so InitDic must run before GetRecord or GetSkillData can find anything.
 * The map shares its records with the named members, so a change made through one is seen through
 * the other.
 */
#include "data/PrivateSkillsConfig.h"

#include "data/HeroContentRules.h"

namespace kestrel {

void PrivateSkillsConfig::InitDic() {
    dicSkillsData.clear();
    // Keys come from the member, not from the record's own skillType. If a member pointer is
    // replaced later, the map holds the old record until InitDic runs again.
    dicSkillsData[PrivateSkillType::Dash] = dashSkillData;
    dicSkillsData[PrivateSkillType::Bull] = bullSkillData;
    dicSkillsData[PrivateSkillType::CoCo] = cocoSkillData;
    dicSkillsData[PrivateSkillType::Healing] = healSkillData;
    dicSkillsData[PrivateSkillType::Immortal] = immortalSkillData;
    dicSkillsData[PrivateSkillType::Smash] = smashSkillData;
    dicSkillsData[PrivateSkillType::SmashLong] = smashLongSkillData;
    dicSkillsData[PrivateSkillType::Spray] = spraySkillData;
}

std::shared_ptr<BasePrivateSkillData> PrivateSkillsConfig::GetRecord(PrivateSkillType type) const {
    auto it = dicSkillsData.find(type);
    // A null pointer stored under a known key counts as missing too, so callers have a single
    // failure result to handle.
    if (it == dicSkillsData.end() || !it->second) {
        Log::Error("Error,Skill type:'{0}' is missing in dic", ToString(type));
        return nullptr;
    }
    return it->second;
}

void to_json(nlohmann::json& j, const PrivateSkillsConfig& c) {
    j = nlohmann::json::object();
    // Every member is dereferenced below, so none may be null; the header's initializers allocate
    // all eight.
    j["dashSkillData"] = *c.dashSkillData;
    j["bullSkillData"] = *c.bullSkillData;
    j["cocoSkillData"] = *c.cocoSkillData;
    j["healSkillData"] = *c.healSkillData;
    j["immortalSkillData"] = *c.immortalSkillData;
    j["smashSkillData"] = *c.smashSkillData;
    j["smashLongSkillData"] = *c.smashLongSkillData;
    j["spraySkillData"] = *c.spraySkillData;
}

void from_json(const nlohmann::json& j, PrivateSkillsConfig& c) {
    json::ExpectObject(j);
    // Values are read into the existing objects rather than new ones, so a map built earlier still
    // points to the current records.
    json::ReadMember(j, "dashSkillData", *c.dashSkillData);
    json::ReadMember(j, "bullSkillData", *c.bullSkillData);
    json::ReadMember(j, "cocoSkillData", *c.cocoSkillData);
    json::ReadMember(j, "healSkillData", *c.healSkillData);
    json::ReadMember(j, "immortalSkillData", *c.immortalSkillData);
    json::ReadMember(j, "smashSkillData", *c.smashSkillData);
    json::ReadMember(j, "smashLongSkillData", *c.smashLongSkillData);
    json::ReadMember(j, "spraySkillData", *c.spraySkillData);
}

namespace {

// Checks one skill in both its forms: the raw JSON for presence and member names, the converted
// record for its values.
template <class T>
void CheckSkill(const nlohmann::json& document, const char* member, const T& record, PrivateSkillType expected,
                const std::string& file) {
    using R = HeroContentRules;
    // Presence must be tested on the document, and first: the record exists with defaults even
    // when its member is absent, and indexing a const JSON object requires the key to exist.
    R::Require(document.contains(member), file, member, "missing value");
    R::KnownMembers<T>(document[member], file, member);
    const std::string at = member;
    // Because InitDic files records by member, a record of another type here would be returned for
    // the wrong skill.
    R::Require(record.skillType == expected, file, at + ".skillType", "must be " + ToString(expected));
    R::Require(!record.skillName.empty(), file, at + ".skillName", "missing value");
    R::Require(record.cooldown > 0.0f, file, at + ".cooldown", "must be above 0");
    // Going through the figures covers class-specific values, such as the immortal skill's
    // duration, without naming them. Zero passes.
    for (const SkillFigure& figure : record.GetSkillFigures()) {
        R::Require(figure.value >= 0.0, file, at, figure.name + " must not be negative");
    }
}

}  // namespace

std::shared_ptr<PrivateSkillsConfig> PrivateSkillsConfig::FromDocument(const nlohmann::json& document,
                                                                       const std::string& file) {
    HeroContentRules::KnownMembers<PrivateSkillsConfig>(document, file, "");
    auto table = std::make_shared<PrivateSkillsConfig>(ContentFiles::Read<PrivateSkillsConfig>(document, file));
    CheckSkill(document, "dashSkillData", *table->dashSkillData, PrivateSkillType::Dash, file);
    CheckSkill(document, "spraySkillData", *table->spraySkillData, PrivateSkillType::Spray, file);
    CheckSkill(document, "smashSkillData", *table->smashSkillData, PrivateSkillType::Smash, file);
    CheckSkill(document, "smashLongSkillData", *table->smashLongSkillData, PrivateSkillType::SmashLong, file);
    CheckSkill(document, "cocoSkillData", *table->cocoSkillData, PrivateSkillType::CoCo, file);
    CheckSkill(document, "bullSkillData", *table->bullSkillData, PrivateSkillType::Bull, file);
    CheckSkill(document, "immortalSkillData", *table->immortalSkillData, PrivateSkillType::Immortal, file);
    CheckSkill(document, "healSkillData", *table->healSkillData, PrivateSkillType::Healing, file);
    return table;
}

}  // namespace kestrel
