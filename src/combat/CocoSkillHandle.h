/*
 * Binds the shared cast flow to the CoCo record, leaving the effect to spawn and the aiming
 * figures to this class.
 */
#pragma once
// Copo's fan-shaped attack, cast along the aim.
#include "combat/CastSkillHandler.h"
#include "data/CoCoSkillData.h"

namespace kestrel {

class CocoSkillHandle : public CastSkillHandler<CocoSkillHandle, CoCoSkillData> {
public:
    // The base class both registers and sends under these names, so they must match on all
    // clients.
    static constexpr const char* kActiveCall = "ActiveCoCoSkillRPC";
    static constexpr const char* kCreateCall = "CreateCopoAffectRPC";

    CocoSkillHandle();
    void CreateAffect(std::int16_t casterId, glm::vec3 position, glm::vec2 direction) override;
    void GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                              float& spreadAngle) const override;
};

}  // namespace kestrel
