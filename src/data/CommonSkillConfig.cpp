/*
 * Picks a hero's weapon record by type and converts the set to and from JSON. The JSON functions
 * dereference all three pointers, so none may be null.
 */
#include "data/CommonSkillConfig.h"

namespace kestrel {

std::shared_ptr<BaseCommonSkillData> CommonSkillConfig::GetRecord(CommonSkillType type) const {
    switch (type) {
        case CommonSkillType::bomb: return bombSkill;
        case CommonSkillType::longGun: return longGunSkill;
        case CommonSkillType::shortgun: return shortSkillGun;
        default:
            Log::Error("skill data :{0} is missing", ToString(type));
            return nullptr;
    }
}

void to_json(nlohmann::json& j, const CommonSkillConfig& c) {
    j = nlohmann::json::object();
    j["heroType"] = c.heroType;
    j["bombSkill"] = *c.bombSkill;
    j["longGunSkill"] = *c.longGunSkill;
    j["shortSkillGun"] = *c.shortSkillGun;
}

// Fills the records the config already holds instead of making new ones, so other holders of those
// pointers see the new values.
void from_json(const nlohmann::json& j, CommonSkillConfig& c) {
    json::ExpectObject(j);
    json::ReadMember(j, "heroType", c.heroType);
    json::ReadMember(j, "bombSkill", *c.bombSkill);
    json::ReadMember(j, "longGunSkill", *c.longGunSkill);
    json::ReadMember(j, "shortSkillGun", *c.shortSkillGun);
}

}  // namespace kestrel
