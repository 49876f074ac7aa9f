/*
 * Shakes an object's transform with a fading sine and then puts it back. The public start calls
 * lead to the five-argument StartShaking, which stops a running shake, stores the settings and
 * lets Begin record the rest pose and start the Shake routine. Shake moves the transform once a
 * frame, and RestoreRest undoes the offset however the shake ends.
 */
#include "services/Vibration.h"

#include "foundation/DevMode.h"
#include "foundation/Util.h"
#include "platform/core/Transform.h"

#include <cmath>
#include <numbers>

namespace kestrel {

void Vibration::Start() {
    if (DevMode* dev = world().FindObjectOfType<DevMode>()) dev->TestMethod("StartShaking", [self = Ref<Vibration>(this)] {
        if (self) self->StartShaking();
    });
    if (vibrateOnAwake) StartShaking();
}

void Vibration::OnDisable() {
    // A disabled shaker stops; the pose goes back with it.
    StopShaking();
}

void Vibration::StartShaking() {
    StartShaking(numberOfShakes, startingShakeDistance, startingRotationAmount, shakeSpeed, decreaseMultiplier);
}

void Vibration::StartShaking(int shakes, glm::vec3 shakeDistance, glm::quat rotationAmount, float speed, float decrease) {
    // Must come before Begin: it puts the transform back at rest. Otherwise Begin would record a
    // displaced pose as the rest pose, and repeated shakes would make the object drift.
    StopShaking();
    actualNumberOfShakes = shakes;
    actualStartingShakeDistance = shakeDistance;
    actualStartingRotationAmount = rotationAmount;
    actualShakeSpeed = speed;
    actualDecreaseMultiplier = decrease;
    Begin();
}

void Vibration::StartShakingRandom(float minShakeDistance, float maxShakeDistance, float minRotationAmount,
                                   float maxRotationAmount) {
    Random& random = Util::rng(world());
    const glm::vec3 distance{random.Range(minShakeDistance, maxShakeDistance), random.Range(minShakeDistance, maxShakeDistance),
                             random.Range(minShakeDistance, maxShakeDistance)};
    glm::quat rotation{0.0f, 0.0f, 0.0f, 0.0f};
    rotation.x = random.Range(minRotationAmount, maxRotationAmount);
    rotation.y = random.Range(minRotationAmount, maxRotationAmount);
    rotation.z = random.Range(minRotationAmount, maxRotationAmount);
    // Shake does not read w, but drawing it still advances the world's generator, so removing this
    // line would change the random values that follow.
    rotation.w = random.Range(minRotationAmount, maxRotationAmount);
    const float speed = shakeSpeed * random.Range(0.8f, 1.2f);
    const float decrease = decreaseMultiplier * random.Range(0.8f, 1.2f);
    // With the default 8 this gives 6 to 9 shakes. A numberOfShakes of 2 or less can reach zero,
    // and then nothing moves unless shakeContinuous is set.
    const int shakes = numberOfShakes + random.RangeInclusive(-2, 1);
    StartShaking(shakes, distance, rotation, speed, decrease);
}

void Vibration::StopShaking() {
    if (routine_) StopRoutine(routine_);
    routine_ = 0;
    RestoreRest();
}

void Vibration::Begin() {
    originalPosition = transform().localPosition();
    originalRotation = transform().localRotation();
    // Set before StartRoutine because Shake may finish inside that call and clear it. The next
    // lines then keep 0 instead of the id of a finished routine, which isShaking would report as
    // running.
    running_ = true;
    const RoutineId id = StartRoutine([this]() { return Shake(); });
    routine_ = running_ ? id : 0;  // a shake of no shakes is over before StartRoutine returns
}

void Vibration::RestoreRest() {
    // Without this test, a stop before the first shake would write the default origin pose over
    // the object's real one.
    if (!displaced_) return;
    transform().SetLocalPosition(originalPosition);
    transform().SetLocalRotation(originalRotation);
    displaced_ = false;
}

Routine Vibration::Shake() {
    float startTime = world().time().time;
    float distance = actualStartingShakeDistance.y;
    glm::vec3 rotationAmount{actualStartingRotationAmount.x, actualStartingRotationAmount.y, actualStartingRotationAmount.z};
    while (actualNumberOfShakes > 0 || shakeContinuous) {
        const float a = (world().time().time - startTime) * actualShakeSpeed;
        const float s = std::sin(a);
        transform().SetLocalPosition(originalPosition + glm::vec3(s * distance));
        glm::quat rotation = originalRotation;
        rotation.x += s * rotationAmount.x;
        rotation.y += s * rotationAmount.y;
        rotation.z += s * rotationAmount.z;
        transform().SetLocalRotation(rotation);
        displaced_ = true;
        // At speed 60 and 60 frames a second, a grows by 1 per frame and first exceeds 6.28 on the
        // seventh, so a shake lasts about 0.117 s. With the defaults the distances go 0.15, 0.075,
        // 0.0375 and so on.
        if (a > 2.0f * std::numbers::pi_v<float>) {
            startTime = world().time().time;
            distance *= actualDecreaseMultiplier;
            rotationAmount *= actualDecreaseMultiplier;
            --actualNumberOfShakes;
        }
        co_await NextFrame{};
    }
    RestoreRest();
    running_ = false;
    routine_ = 0;
}

}  // namespace kestrel
