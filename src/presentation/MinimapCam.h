#pragma once
// The minimap's camera: straight above its target at offsetY; or, given the map's size, fixed
// above the map's centre and showing all of it.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace kestrel {

class GameObject;

class MinimapCam : public Component {
public:
    Ref<GameObject> target;
    float offsetY = 30;
    float smoothSpeed = 0.12f;
    glm::vec3 cachePosition{0.0f};
    // The map's width (x) and depth (z), centred on the origin; zero: follow the target.
    glm::vec2 mapSize{0.0f};

    void ShowWholeMap(glm::vec2 size);

    void SetTarget(Transform& followed);
    void LateUpdate() override;

private:
    void Follow();
};

}  // namespace kestrel
