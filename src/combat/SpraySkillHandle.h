#pragma once
// Jenny's spray, cast along the aim; it stuns for the record's duration.
#include "combat/CastSkillHandler.h"
#include "data/SpraySkillData.h"

namespace kestrel {

class SpraySkillHandle : public CastSkillHandler<SpraySkillHandle, SpraySkillData> {
public:
    static constexpr const char* kActiveCall = "ActiveSpraySkillRPC";
    static constexpr const char* kCreateCall = "CreateAffectSprayRPC";

    void CreateAffect(std::int16_t casterId, glm::vec3 position, glm::vec2 direction) override;
    void GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                              float& spreadAngle) const override;
};

}  // namespace kestrel
