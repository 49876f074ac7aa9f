#pragma once
// Tom's dash: a fixed distance along the facing at speedMove, stopped by walls and stuns.
// The owner sends the start and direction once; every client moves the hero itself.
#include "battle/NetSkillData2.h"
#include "combat/BasePrivateSkill.h"
#include "combat/ChargeMotion.h"
#include "data/DashSkillData.h"

namespace kestrel {

class RpcRegistry;

class DashSkillHandle : public BasePrivateSkill<DashSkillData> {
public:
    static constexpr float kProbeHeight = 0.3f;
    static void RegisterRpcs(RpcRegistry& rpcs);

    bool isDashing = false;
    float speedMove = 5;
    Ref<GameObject> objEffect;
    ChargeMotion charge{kProbeHeight};

    DashSkillHandle();
    void ActiveSkill(glm::vec2 direction) override;
    void ActiveSkillPRC(NetSkillData2 data);
    void FinishSkill() override;
    void CancleSkill() override;
    void GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                              float& spreadAngle) const override;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
};

}  // namespace kestrel
