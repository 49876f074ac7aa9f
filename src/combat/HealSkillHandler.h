#pragma once
// Chihiron's healing: the record's healthPerSecond for secondTime seconds, never above the
// hero's maximum health.
#include "combat/SelfSkillHandler.h"
#include "data/HealSkillData.h"

namespace kestrel {

class HealSkillHandler : public SelfSkillHandler<HealSkillHandler, HealSkillData> {
public:
    static constexpr const char* kActiveCall = "ActiveHealingSkillRPC";
    static constexpr const char* kStartCall = "StartHealingAffectRPC";

    HealSkillHandler() { audioType = AudioType::healing; }

protected:
    void StartEffect() override;
};

}  // namespace kestrel
