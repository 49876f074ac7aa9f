#pragma once
// SpraySkillHandle1
#include "battle/NetSkillData.h"
#include "combat/BasePrivateSkill.h"
#include "data/SpraySkillData.h"

namespace kestrel {

class RpcRegistry;

class SpraySkillHandle : public BasePrivateSkill<SpraySkillData> {
public:
    static void RegisterRpcs(RpcRegistry& rpcs);

    Ref<GameObject> sprayPosition;  // where the effect starts (the character when unset)

    SpraySkillHandle();
    void ActiveSkill(glm::vec2 direction) override;
    void CreateAffect(std::int16_t casterId, glm::vec3 position, glm::vec2 direction);
    void GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius, float& spreadAngle) const override;

    void ActiveSpraySkillRPC(glm::vec2 direction);
    void CreateAffectSprayRPC(NetSkillData data);

    void Awake() override;
};

}  // namespace kestrel
