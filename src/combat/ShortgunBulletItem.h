#pragma once
// A shotgun pellet: flies along its own heading for range / speed seconds, sinking.
#include "combat/BaseBulletSpawned.h"

namespace kestrel {

class ShortgunBulletItem : public BaseBulletSpawned {
public:
    float speed = 8;
    float forwardY = -0.12f;
    float timeMove = 0;
    glm::vec3 cachePosition{0.0f};

    void Setup(CommonSkillLevel level, float range, float angle, float spread) override;
    void Update() override;
};

}  // namespace kestrel
