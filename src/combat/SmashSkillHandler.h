#pragma once
// Guzo's smash: he stops and pounds the ground where he stands, hurting everyone within the
// record's radius. It is not aimed. Another client's smash shakes the device.
#include "combat/CastSkillHandler.h"
#include "data/SmashSkillData.h"

namespace kestrel {

class SmashSkillHandler : public CastSkillHandler<SmashSkillHandler, SmashSkillData> {
public:
    static constexpr const char* kActiveCall = "ActiveSmashSkillRPC";
    static constexpr const char* kCreateCall = "CreateAffectSmashRPC";

    SmashSkillHandler();
    void CreateAffect(std::int16_t casterId, glm::vec3 position, glm::vec2 direction) override;
    void GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                              float& spreadAngle) const override;

protected:
    void BeginCast(glm::vec2 direction) override;
    glm::vec3 CastOrigin() const override;
    void OnRemoteAffect() override;
};

}  // namespace kestrel
