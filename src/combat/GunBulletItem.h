#pragma once
// The long gun's bullet: flies straight along the ground for range / speed seconds,
// sinking slowly.
#include "combat/BaseBulletSpawned.h"

namespace kestrel {

class GunBulletItem : public BaseBulletSpawned {
public:
    float speed = 25;
    float forwardY = -0.05f;  // height change per second
    glm::vec3 velocity{0.0f};
    float timeMove = 0;  // seconds of flight left
    glm::vec3 cachePosition{0.0f};

    void Setup(CommonSkillLevel level, glm::vec3 forward, float range) override;
    void Update() override;
};

}  // namespace kestrel
