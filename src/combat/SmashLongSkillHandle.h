#pragma once
// Jubas's long smash: a strip along the aim, cast from where the hero stands. The hero stops
// to cast it, and another client's smash shakes the device.
#include "combat/CastSkillHandler.h"
#include "data/SmashLongSkillData.h"

namespace kestrel {

class SmashLongSkillHandle : public CastSkillHandler<SmashLongSkillHandle, SmashLongSkillData> {
public:
    static constexpr const char* kActiveCall = "ActiveSmashLongSkillRPC";
    static constexpr const char* kCreateCall = "CreateAffectSmashLongRPC";

    SmashLongSkillHandle();
    void CreateAffect(std::int16_t casterId, glm::vec3 position, glm::vec2 direction) override;
    void GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                              float& spreadAngle) const override;

protected:
    void BeginCast(glm::vec2 direction) override;
    glm::vec3 CastOrigin() const override;
    void OnRemoteAffect() override;
};

}  // namespace kestrel
