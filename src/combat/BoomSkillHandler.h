#pragma once
// The bomb: thrown in an arc toward a point within range, exploding where it comes to rest.
#include "battle/NetSkillData.h"
#include "combat/BaseCommonSkill.h"
#include "data/BombSkillData.h"

#include <optional>

namespace kestrel {

class RpcRegistry;

class BoomSkillHandler : public BaseCommonSkill<BombSkillData> {
public:
    static void RegisterRpcs(RpcRegistry& rpcs);

    BoomSkillHandler();
    // `direction` is not normalised: its length (at most 1 from the aiming control) scales
    // the throw.
    void ActiveSkill(glm::vec2 direction) override;
    void CreateAffectBomb(std::int16_t throwerId, glm::vec3 spawn, glm::vec3 target, glm::vec2 forward);

    // Where a throw from `position` along `direction` lands and which way it goes: the
    // aimed point, else toward the auto-target (at most `range` away), else straight ahead.
    struct Throw {
        glm::vec3 target{0.0f};
        glm::vec2 forward{0.0f};
    };
    static Throw ResolveThrow(glm::vec3 position, glm::vec2 direction, float range,
                              std::optional<glm::vec3> autoTarget, glm::vec2 facing);

    void ActiveSkillBombRPC(glm::vec2 direction);
    void BombCreateAffectRPC(NetSkillData data, glm::vec3 spawn);

    void Awake() override;
};

}  // namespace kestrel
