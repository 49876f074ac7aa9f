#pragma once

namespace kestrel {

// How Rigidbody::AddForce applies its vector.
enum class ForceMode {
    Force,           // mass * distance / s^2, over the next physics step
    Acceleration,    // distance / s^2, over the next physics step, whatever the mass
    Impulse,         // mass * distance / s, at once
    VelocityChange,  // distance / s, at once, whatever the mass
};

}  // namespace kestrel
