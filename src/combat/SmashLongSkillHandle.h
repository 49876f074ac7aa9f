#pragma once
// SmashLongSkillHandle1
#include "battle/NetSkillData.h"
#include "combat/BasePrivateSkill.h"
#include "data/SmashLongSkillData.h"

namespace kestrel {

class RpcRegistry;

class SmashLongSkillHandle : public BasePrivateSkill<SmashLongSkillData> {
public:
    static void RegisterRpcs(RpcRegistry& rpcs);


    SmashLongSkillHandle();
    void ActiveSkill(glm::vec2 direction) override;
    void CreateAffect(std::int16_t casterId, glm::vec3 position, glm::vec2 direction);
    void GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius, float& spreadAngle) const override;

    void ActiveSmashLongSkillRPC(glm::vec2 direction);
    void CreateAffectSmashLongRPC(NetSkillData data);

    void Awake() override;
};

}  // namespace kestrel
