#pragma once
// How loud a positional sound is and where it sits between the ears.
//
// Distance: full volume up to `minDistance`; beyond it an inverse-distance fall
// (minDistance / d) that also tapers linearly to silence at `maxDistance`, so the far
// distance is where a sound stops being heard; silent beyond it.
// Panning: the direction to the source along the listener's right axis, -1 (left) to
// 1 (right); a source on the listener is centred.
#include <glm/vec3.hpp>

namespace kestrel {

struct StereoGains {
    float left = 1.0f;
    float right = 1.0f;
};

struct SpatialMix {
    float volume = 1.0f;
    float pan = 0.0f;
};

class Spatializer {
public:
    static float Attenuation(float distance, float minDistance, float maxDistance);
    static float Pan(glm::vec3 listenerPosition, glm::vec3 listenerRight, glm::vec3 sourcePosition);
    static SpatialMix Mix(glm::vec3 listenerPosition, glm::vec3 listenerRight, glm::vec3 sourcePosition,
                          float minDistance, float maxDistance);
    // Per-ear gains of a pan: both 1 at the centre, the far ear falling to 0 at the sides
    // (a constant-power law scaled so the centre is not quieter than a side).
    static StereoGains PanGains(float pan);
};

}  // namespace kestrel
