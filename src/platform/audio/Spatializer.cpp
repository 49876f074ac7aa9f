/*
 * Turns listener and source positions into a volume and a pan, and a pan into gains for two ears.
 * Mix joins Attenuation and Pan, while PanGains is a separate step on the resulting pan. Nothing
 * is stored between calls.
 */
#include "platform/audio/Spatializer.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrel {

float Spatializer::Attenuation(float distance, float minDistance, float maxDistance) {
    minDistance = std::max(minDistance, 0.0f);
    if (!(distance > minDistance)) return 1.0f;
    if (!(maxDistance > minDistance) || distance >= maxDistance) return 0.0f;
    const float inverse = minDistance > 0.0f ? minDistance / distance : 1.0f;
    const float taper = (maxDistance - distance) / (maxDistance - minDistance);
    // With distances 2 and 10, a source at 4 gets 0.5 * 0.75 = 0.375.
    return inverse * taper;
}

float Spatializer::Pan(glm::vec3 listenerPosition, glm::vec3 listenerRight, glm::vec3 sourcePosition) {
    const glm::vec3 offset = sourcePosition - listenerPosition;
    const float length = glm::length(offset);
    const float rightLength = glm::length(listenerRight);
    // Either vector being near zero has no usable direction, and dividing by its length would blow
    // up.
    if (length < 1e-4f || rightLength < 1e-6f) return 0.0f;
    return std::clamp(glm::dot(offset / length, listenerRight / rightLength), -1.0f, 1.0f);
}

SpatialMix Spatializer::Mix(glm::vec3 listenerPosition, glm::vec3 listenerRight, glm::vec3 sourcePosition,
                            float minDistance, float maxDistance) {
    return {Attenuation(glm::length(sourcePosition - listenerPosition), minDistance, maxDistance),
            Pan(listenerPosition, listenerRight, sourcePosition)};
}

StereoGains Spatializer::PanGains(float pan) {
    const float theta = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * std::numbers::pi_v<float> / 4.0f;
    const float scale = std::numbers::sqrt2_v<float>;
    // Pan 0.5 gives about 0.54 left; the right would be 1.31 and is capped at 1.
    return {std::min(1.0f, std::cos(theta) * scale), std::min(1.0f, std::sin(theta) * scale)};
}

}  // namespace kestrel
