#pragma once
// The camera shake: moves and tilts this object's transform (the camera's shaker) in a
// decaying sine. Each shake is one period of sin((now - start) * speed); after each the
// distance and rotation amounts are multiplied by the decrease multiplier and the count
// goes down by one. The position moves by sin(a) * the vertical distance on every axis;
// the rotation's x, y, z get sin(a) * the rotation amounts (w unchanged).
// A start call replaces a running shake. The transform is put back at its rest pose when
// a shake ends, is stopped or is replaced, so shakes never leave the camera displaced.
#include "foundation/SingletonComponent.h"
#include "platform/core/Routine.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace kestrel {

class Vibration : public SingletonComponent<Vibration> {
public:
    float shakeSpeed = 60.0f;
    float decreaseMultiplier = 0.5f;
    int numberOfShakes = 8;
    bool vibrateOnAwake = true;
    bool shakeContinuous = false;
    glm::vec3 startingShakeDistance{0.0f, 0.15f, 0.0f};
    glm::quat startingRotationAmount{0.0f, 0.01f, 0.01f, 0.01f};  // (w, x, y, z); only x, y, z are read

    // The settings of the running shake.
    glm::vec3 actualStartingShakeDistance{0.0f};
    glm::quat actualStartingRotationAmount{0.0f, 0.0f, 0.0f, 0.0f};
    float actualShakeSpeed = 0.0f;
    float actualDecreaseMultiplier = 0.0f;
    int actualNumberOfShakes = 0;  // shakes left
    glm::vec3 originalPosition{0.0f};
    glm::quat originalRotation{1.0f, 0.0f, 0.0f, 0.0f};

    // With this component's own settings.
    void StartShaking();
    void StartShaking(int shakes, glm::vec3 shakeDistance, glm::quat rotationAmount, float speed, float decrease);
    // Distance and rotation components uniform in the bounds, speed and decrease times a
    // factor in [0.8, 1.2], and the shake count plus a whole number from -2 to 1 (the
    // world's random generator).
    void StartShakingRandom(float minShakeDistance, float maxShakeDistance, float minRotationAmount,
                            float maxRotationAmount);
    void StopShaking();
    bool isShaking() const { return routine_ != 0; }

    void Start() override;
    void OnDisable() override;

private:
    Routine Shake();
    void Begin();
    void RestoreRest();

    RoutineId routine_ = 0;
    bool displaced_ = false;
    bool running_ = false;
};

}  // namespace kestrel
