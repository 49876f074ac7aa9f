/*
 * Moves the camera object each LateUpdate, and at once when a target or map size is set. A map
 * size positive on both axes takes precedence over the target; with neither, the camera stays
 * where it is.
 */
#include "presentation/MinimapCam.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/visual/Camera.h"

#include <algorithm>

namespace kestrel {

void MinimapCam::SetTarget(Transform& followed) {
    target = followed.gameObject();
    Follow();
}

void MinimapCam::LateUpdate() {
    Follow();
}

void MinimapCam::ShowWholeMap(glm::vec2 size) {
    mapSize = size;
    Follow();
}

void MinimapCam::Follow() {
    if (mapSize.x > 0 && mapSize.y > 0) {
        cachePosition = {0, offsetY, 0};
        transform().SetPosition(cachePosition);
        // Half the longer side: a 60 by 40 map gives 30.
        if (Camera* camera = gameObject().GetComponent<Camera>())
            camera->orthographicSize = std::max(mapSize.x, mapSize.y) / 2;
        return;
    }
    GameObject* object = target.get();
    Transform* followed = object ? &object->transform() : nullptr;
    if (!followed) return;
    glm::vec3 p = followed->position();
    cachePosition = {p.x, offsetY, p.z};
    transform().SetPosition(cachePosition);
}

}  // namespace kestrel
