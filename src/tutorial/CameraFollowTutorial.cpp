/*
 * Moves the camera on its own object and changes its field of view, once a frame. Awake sets the
 * resting pose and Zoom only arms a timer; LateUpdate does the work of both, advancing the zoom,
 * looking for a target until it has one, then covering part of the way to it.
 */
#include "tutorial/CameraFollowTutorial.h"

#include "character/PlayerManager.h"
#include "foundation/TagContant.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/visual/Camera.h"

#include <algorithm>

namespace kestrel {

Camera* CameraFollowTutorial::GetCamera() const {
    return gameObject().GetComponent<Camera>();
}

void CameraFollowTutorial::Awake() {
    transform().SetPosition(startPoition);
    transform().SetEulerAngles({CAMERA_ANGLE, 0, 0});
    if (Camera* camera = GetCamera()) camera->fieldOfView = START_FIELD_OF_VIEW;
}

void CameraFollowTutorial::Zoom() {
    Camera* camera = GetCamera();
    // Starting from the view in use lets a second call during a zoom go on without a jump.
    zoomFrom_ = camera ? camera->fieldOfView : START_FIELD_OF_VIEW;
    zoomT_ = 0;
}

void CameraFollowTutorial::LateUpdate() {
    const float dt = world().time().deltaTime;
    if (zoomT_ >= 0) {
        zoomT_ += dt;
        const float t = std::min(1.0f, zoomT_ / kZoomSeconds);
        if (Camera* camera = GetCamera()) camera->fieldOfView = zoomFrom_ + (FIELD_OF_VIEW - zoomFrom_) * t;
        if (t >= 1) zoomT_ = -1;
    }
    if (!target) {
        // The first character, once there is one: the hero starts the training alone.
        for (GameObject* object : world().FindGameObjectsWithTag(TagContant::PLAYER)) {
            auto* hero = object->GetComponent<PlayerManager>();
            if (hero && hero->IsMineNotBot()) {
                target = object->ref();
                canFollow = true;
                // The first frame already frames the hero.
                transform().SetPosition(object->transform().position() + offset);
                break;
            }
        }
    }
    GameObject* followed = target.get();
    if (!canFollow || !followed) return;
    const glm::vec3 desired = followed->transform().position() + offset;
    // Capped at 1 so a long frame lands on the target and doesn't overshoot: at smoothSpeed 8 a
    // 0.02 s frame covers 16% of the gap, a 0.2 s frame all of it.
    const float k = std::min(1.0f, smoothSpeed * dt);
    transform().SetPosition(transform().position() + (desired - transform().position()) * k);
}

}  // namespace kestrel
