#pragma once
// CocoSkillHandle1
#include "battle/NetSkillData.h"
#include "combat/BasePrivateSkill.h"
#include "data/CoCoSkillData.h"

namespace kestrel {

class RpcRegistry;

class CocoSkillHandle : public BasePrivateSkill<CoCoSkillData> {
public:
    static void RegisterRpcs(RpcRegistry& rpcs);

    Ref<GameObject> posSpawnAffect;  // where the effect starts (the character when unset)

    CocoSkillHandle();
    void ActiveSkill(glm::vec2 direction) override;
    void CreateAffect(std::int16_t casterId, glm::vec3 position, glm::vec2 direction);
    void GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius, float& spreadAngle) const override;

    void ActiveCoCoSkillRPC(glm::vec2 direction);
    void CreateCopoAffectRPC(NetSkillData data);

    void Awake() override;
};

}  // namespace kestrel
