#include "presentation/MinimapCam.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace kestrel {

void MinimapCam::SetTarget(Transform& followed) {
    target = followed.gameObject();
    Follow();
}

void MinimapCam::LateUpdate() {
    Follow();
}

void MinimapCam::Follow() {
    GameObject* object = target.get();
    Transform* followed = object ? &object->transform() : nullptr;
    if (!followed) return;
    glm::vec3 p = followed->position();
    cachePosition = {p.x, offsetY, p.z};
    transform().SetPosition(cachePosition);
}

}  // namespace kestrel
