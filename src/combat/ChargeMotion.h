#pragma once
// A hero's straight run of the dash and the charge: along a direction at a speed for a time,
// ended early by a wall ahead (the physics step's probe) or by a stun (the owner's callers
// check it). Every client runs it itself from the start it was sent.
#include <glm/vec3.hpp>

namespace kestrel {

class PlayerManager;
class World;

class ChargeMotion {
public:
    static constexpr float kWallProbe = 0.5f;  // how far ahead a wall stops the run

    explicit ChargeMotion(float probeHeight) : probeHeight_(probeHeight) {}

    void Start(glm::vec3 direction, float speed, float seconds) {
        direction_ = direction;
        speed_ = speed;
        timeLeft_ = seconds;
    }
    // Sets the direction before the run begins (it starts later, at the animation's moment).
    void Aim(glm::vec3 direction) { direction_ = direction; }
    void Begin(float speed, float seconds) { Start(direction_, speed, seconds); }
    void Stop() { timeLeft_ = 0; }

    bool Running() const { return timeLeft_ > 0; }
    float TimeLeft() const { return timeLeft_; }
    glm::vec3 Direction() const { return direction_; }

    // One frame of `dt` seconds: moves the owner and returns true, or returns false when the
    // time has run out (the owner is not moved then). Call only while running.
    bool Advance(PlayerManager& owner, float dt);
    // Whether a static object stands within kWallProbe ahead of the owner, at the probe height.
    bool WallAhead(World& world, const PlayerManager& owner) const;

private:
    float probeHeight_;
    glm::vec3 direction_{0.0f};
    float speed_ = 0;
    float timeLeft_ = 0;
};

}  // namespace kestrel
