#pragma once
// Chaipa's charge: covers the record's range in 0.4 s along the facing, damaging each
// character it touches once; stopped by walls and stuns. Every client moves the hero
// itself from the start it was sent.
#include "battle/NetSkillData2.h"
#include "combat/BasePrivateSkill.h"
#include "combat/BullItemAffect.h"
#include "combat/ChargeMotion.h"
#include "data/BullSkillData.h"

namespace kestrel {

class RpcRegistry;

class BullSkillHandle : public BasePrivateSkill<BullSkillData> {
public:
    static constexpr float BULL_TIMES = 0.4f;
    static constexpr float kProbeHeight = 0.5f;
    static void RegisterRpcs(RpcRegistry& rpcs);

    Ref<GameObject> playerTransform;  // the character's root
    ChargeMotion charge{kProbeHeight};
    Ref<BullItemAffect> affectMgr;

    BullSkillHandle();
    void OnInitiate(PlayerManager& owner) override;
    void ActiveSkill(glm::vec2 direction) override;
    void ActiveBullSkillRPC(NetSkillData2 data);
    void DoBull(glm::vec3 direction);
    void FinishSkill() override;
    void GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                              float& spreadAngle) const override;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
};

}  // namespace kestrel
