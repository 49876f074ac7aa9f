#pragma once
// The hero training's camera: it starts above the hero's start, pitched 45 degrees with a wide
// view, finds the first character and follows it smoothly (position eased towards the target
// plus `offset` at `smoothSpeed` per second); when the loading screen is done the view narrows
// to the training's in half a second. No battle start, flight or house fading as in a battle.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/vec3.hpp>

namespace kestrel {

class Camera;
class GameObject;

class CameraFollowTutorial : public Component {
public:
    static constexpr float CAMERA_ANGLE = 45.0f;
    // The battle camera's framing: on this game's screens these views show the ground the
    // design's 30 and 22 degrees show on a phone.
    static constexpr float START_FIELD_OF_VIEW = 50.0f;
    static constexpr float FIELD_OF_VIEW = 40.0f;
    static constexpr float kZoomSeconds = 0.5f;

    Ref<GameObject> target;
    glm::vec3 offset{0, 18, -18};
    float smoothSpeed = 8;
    glm::vec3 startPoition{0, 40, -40};
    bool canFollow = false;

    Camera* GetCamera() const;
    // The view narrows to FIELD_OF_VIEW (the loading screen is done).
    void Zoom();

    void Awake() override;
    void LateUpdate() override;

private:
    float zoomFrom_ = START_FIELD_OF_VIEW;
    float zoomT_ = -1;  // seconds into the zoom; negative: none running
};

}  // namespace kestrel
