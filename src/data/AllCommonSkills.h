#pragma once
// The weapon records of every hero.
#include "data/CommonSkillConfig.h"

#include <memory>
#include <vector>

namespace kestrel {

class AllCommonSkills {
public:
    static constexpr const char* kFile = "weapons.json";

    std::vector<std::shared_ptr<CommonSkillConfig>> allCommonSkillConfigs;

    // The first configuration of the hero, or null with "Missing common skill data of hero type:{0}".
    std::shared_ptr<CommonSkillConfig> GetCommonSkillData(HeroType heroType) const;
    // Kept for callers of the asset's interface: configurations come only from content.
    void AddConfig(std::shared_ptr<CommonSkillConfig>) {}

    // Reads and validates the table; throws ContentError naming `file` and the field.
    static std::shared_ptr<AllCommonSkills> FromDocument(const nlohmann::json& document, const std::string& file = kFile);
};

void to_json(nlohmann::json& j, const AllCommonSkills& c);
void from_json(const nlohmann::json& j, AllCommonSkills& c);

}  // namespace kestrel
