#pragma once
// One private skill record of each kind, and the lookup by skill type.
#include "data/BullSkillData.h"
#include "data/CoCoSkillData.h"
#include "data/DashSkillData.h"
#include "data/HealSkillData.h"
#include "data/ImmortalSkillData.h"
#include "data/SmashLongSkillData.h"
#include "data/SmashSkillData.h"
#include "data/SpraySkillData.h"
#include "platform/base/Log.h"

#include <map>
#include <memory>

namespace kestrel {

class PrivateSkillsConfig {
public:
    static constexpr const char* kFile = "skills.json";

    std::shared_ptr<DashSkillData> dashSkillData = std::make_shared<DashSkillData>();
    std::shared_ptr<BullSkillData> bullSkillData = std::make_shared<BullSkillData>();
    std::shared_ptr<CoCoSkillData> cocoSkillData = std::make_shared<CoCoSkillData>();
    std::shared_ptr<HealSkillData> healSkillData = std::make_shared<HealSkillData>();
    std::shared_ptr<ImmortalSkillData> immortalSkillData = std::make_shared<ImmortalSkillData>();
    std::shared_ptr<SmashSkillData> smashSkillData = std::make_shared<SmashSkillData>();
    std::shared_ptr<SmashLongSkillData> smashLongSkillData = std::make_shared<SmashLongSkillData>();
    std::shared_ptr<SpraySkillData> spraySkillData = std::make_shared<SpraySkillData>();

    std::map<PrivateSkillType, std::shared_ptr<BasePrivateSkillData>> dicSkillsData;

    void InitDic();

    // The shared record (no copy), or null with "Error,Skill type:'{0}' is missing in dic".
    std::shared_ptr<BasePrivateSkillData> GetRecord(PrivateSkillType type) const;
    template <class T = BasePrivateSkillData>
    std::shared_ptr<T> GetSkillData(PrivateSkillType type) const {
        return std::dynamic_pointer_cast<T>(GetRecord(type));
    }

    // Reads and validates the table; throws ContentError naming `file` and the field.
    static std::shared_ptr<PrivateSkillsConfig> FromDocument(const nlohmann::json& document,
                                                             const std::string& file = kFile);
};

void to_json(nlohmann::json& j, const PrivateSkillsConfig& c);
void from_json(const nlohmann::json& j, PrivateSkillsConfig& c);

}  // namespace kestrel
