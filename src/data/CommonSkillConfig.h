#pragma once
// The three weapon records of one hero.
#include "data/BombSkillData.h"
#include "data/LongGunSkillData.h"
#include "data/ShortGunSkillData.h"
#include "foundation/HeroType.h"
#include "platform/base/Log.h"

#include <memory>

namespace kestrel {

class CommonSkillConfig {
public:
    HeroType heroType = HeroType::None;
    std::shared_ptr<BombSkillData> bombSkill = std::make_shared<BombSkillData>();
    std::shared_ptr<LongGunSkillData> longGunSkill = std::make_shared<LongGunSkillData>();
    std::shared_ptr<ShortGunSkillData> shortSkillGun = std::make_shared<ShortGunSkillData>();

    const std::shared_ptr<BombSkillData>& BombSkill() const { return bombSkill; }
    const std::shared_ptr<LongGunSkillData>& LongGunSkill() const { return longGunSkill; }
    const std::shared_ptr<ShortGunSkillData>& ShortSkillGun() const { return shortSkillGun; }

    // The configuration's own record (bomb, longGun or shortgun), or null with
    // "skill data :{0} is missing" for any other type (or a record of another class than T).
    std::shared_ptr<BaseCommonSkillData> GetRecord(CommonSkillType type) const;
    template <class T = BaseCommonSkillData>
    std::shared_ptr<T> GetSkillData(CommonSkillType type) const {
        return std::dynamic_pointer_cast<T>(GetRecord(type));
    }
    // A copy of that record raised to hero level `level`; the configuration's record is untouched.
    template <class T = BaseCommonSkillData>
    std::shared_ptr<T> GetSkillData(CommonSkillType type, std::int32_t level) const {
        std::shared_ptr<BaseCommonSkillData> record = GetRecord(type);
        if (!record) return nullptr;
        std::shared_ptr<BaseCommonSkillData> copy = record->Clone();
        copy->UpdateStats(level);
        return std::dynamic_pointer_cast<T>(copy);
    }
};

void to_json(nlohmann::json& j, const CommonSkillConfig& c);
void from_json(const nlohmann::json& j, CommonSkillConfig& c);

}  // namespace kestrel
