#pragma once
// The battle camera: a fixed 45-degree pitch over the local hero. It narrows its view while
// the match gathers, flies to the hero when the battle starts (40 units a second) and then
// follows smoothly, leading the hero: the view runs ahead along the way the hero faces (where it
// aims), and the hero sits above the screen's middle, clear of the controls along the bottom;
// every building, house or wall that hides part of the hero from the camera
// fades meanwhile (see CameraFollowOcclusion), and comes back once it no longer does.
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <glm/vec3.hpp>

#include <functional>
#include <vector>

namespace kestrel {

class Camera;
class GameObject;
class PlayerManager;
class Transform;

class CameraFollow : public Component {
public:
    static constexpr float OFFER_Z = 0.4f;
    static constexpr float CAMEMA_ANGLE = 45.0f;
    static constexpr float TIME_FIELD = 1.0f;
    static constexpr float kWaitingFieldOfView = 65.0f;
    static constexpr float kFlightSpeed = 40.0f;

    float START_FIELD_OF_VIEW = 50;
    float FIELD_OF_VIEW = 40;  // about twice the ground of a 22 degree view, to see what comes
    float smoothSpeed = 8;
    glm::vec3 offset{0, 18, -18};
    // The share of the screen's height the hero sits above its middle (the sticks and buttons
    // cover the bottom third of its sides).
    float screenLift = 0.03f;
    float aimLead = 1.0f;    // metres ahead along the hero's facing
    float leadSpeed = 3.0f;  // how fast the lead follows a turn (share per second)
    // The share of the lead kept when it would move the hero towards the buttons on the right.
    float towardsControlsLead = 0.35f;
    glm::vec3 startPoition{0, 40, -40};
    Ref<GameObject> target;
    Ref<PlayerManager> mainPlayer;
    glm::vec3 desiredPosition{0.0f};
    glm::vec3 camPosition{0.0f};
    bool canFollow = false;
    Ref<GameObject> hitHouse;  // the first of the faded ones, if any
    Event<> OnFollowedTarget;
    // Fades a house in or out; false when the object is not a fading house. By default the
    // map's HouseObjects on the object or above it.
    std::function<bool(GameObject& house, bool visible)> setHouseVisible;

    // The objects faded now, in the order they were faded.
    std::vector<GameObject*> FadedHouses() const;
    // What the view adds to the followed point and `offset` now: the lift and the aim's lead.
    glm::vec3 Lead() const;

    // The world's camera follower (found when not known yet), or null.
    static CameraFollow* Of(World& world);
    Camera* GetCamera() const;

    void SetTarget(Transform& transform);
    void OnGameStartHandle(bool isLate);
    bool IsFlying() const { return flying_; }

    void Start() override;
    void LateUpdate() override;

private:
    Routine Waiting();
    Routine StartFlight();
    Routine LateJoin();
    void CheckObstruction();
    void SetFieldOfView(float value);
    float FieldOfView() const;
    void GatherOccluders();
    glm::vec3 WantedAimLead() const;
    void UpdateAimLead(float dt);
    glm::vec3 aimLead_{0.0f};
    RoutineId waiting_ = 0;
    bool flying_ = false;
    // The fading objects of the map, gathered again now and then (they are scenery).
    std::vector<Ref<Component>> occluders_;
    float occludersAge_ = 1e9f;
    std::vector<Ref<GameObject>> faded_;
};

}  // namespace kestrel
