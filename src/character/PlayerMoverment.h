#pragma once
// Walks the character along the joystick or bot direction and turns its body.
// With a Rigidbody on the root the walk is its velocity, so scenery stops the hero;
// without one the root is moved directly.
#include "character/BasePlayerComponent.h"
#include "platform/core/Ref.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace kestrel {

class GameObject;
class Transform;

class PlayerMoverment : public BasePlayerComponent {
public:
    static constexpr float kRotationRate = 10;  // spherical blend per second

    Ref<GameObject> transDirectMove;  // optional marker turned to the walking direction
    float speedMove = 2.5f;
    glm::vec3 cachePosition{0.0f};
    glm::vec2 direct2D{0.0f};

    void OnInitiate(PlayerManager& manager) override;
    // A copy's body is moved by its stream (kinematic); the owner's by physics.
    void OnOwnerChanged(PlayerManager& manager) override;
    // The walking input; its length scales the speed (the joystick gives unit or zero).
    void Moverment(glm::vec2 direction);
    // Turns the body a step towards the direction (frame time x 10).
    void Rotation(glm::vec2 direction);
    glm::vec2 GetDirection() const { return direct2D; }

    void Update() override;
    void OnDisable() override;

private:
    void SetBodyVelocity(glm::vec3 velocity);
};

}  // namespace kestrel
