#pragma once
// The minimap's camera: straight above its target at offsetY.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/vec3.hpp>

namespace kestrel {

class GameObject;

class MinimapCam : public Component {
public:
    Ref<GameObject> target;
    float offsetY = 30;
    float smoothSpeed = 0.12f;
    glm::vec3 cachePosition{0.0f};

    void SetTarget(Transform& followed);
    void LateUpdate() override;

private:
    void Follow();
};

}  // namespace kestrel
