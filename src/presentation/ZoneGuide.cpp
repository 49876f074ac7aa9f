/*
 * Works out the zone's figures on the ground plane and how to present them. Of copies what is
 * needed from a MapScaler into a Zone, and Read measures a hero's position against that copy. The
 * remaining functions turn results into a clock text and an arrow's place and angle. Apart from
 * Of, they depend on their arguments alone.
 */
#include "presentation/ZoneGuide.h"

#include "arena/MapScaler.h"
#include "platform/core/Transform.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrel {

ZoneGuide::Zone ZoneGuide::Of(const MapScaler& scaler) {
    Zone zone;
    const glm::vec3 centre = scaler.transform().position();
    const float scale = scaler.transform().lossyScale().x;
    zone.active = scaler.isActive;
    zone.centre = {centre.x, centre.z};
    zone.range = scaler.GetMapRange();
    // A MAX_SCALE of 10 at scale 2 over 40 s shrinks by 0.5 a second. Without a duration the rate
    // is 0, which Read takes as not shrinking.
    zone.shrinkPerSecond =
        scaler.SECOND_TIME_DURATION > 0 ? scaler.MAX_SCALE * scale / scaler.SECOND_TIME_DURATION : 0.0f;
    zone.minRange = scaler.MIN_SCALE * scale;
    return zone;
}

ZoneGuide::Reading ZoneGuide::Read(const Zone& zone, glm::vec2 hero) {
    Reading reading;
    const glm::vec2 offset = zone.centre - hero;
    const float distance = glm::length(offset);
    if (distance > 1e-5f) reading.toSafety = offset / distance;
    // A hero exactly on the edge counts as outside, with a distance to safety of 0.
    reading.outside = distance >= zone.range;
    reading.distanceToSafety = std::max(0.0f, distance - zone.range);
    if (zone.active && zone.shrinkPerSecond > 0) {
        // With range 50, minRange 10, rate 2 and a hero 30 from the centre, the zone closes in 20
        // s and its edge arrives in 10 s.
        reading.secondsToClosed = std::max(0.0f, (zone.range - zone.minRange) / zone.shrinkPerSecond);
        // The edge stops at minRange: a hero nearer the centre than that is never reached.
        if (!reading.outside && distance > zone.minRange)
            reading.secondsToEdge = (zone.range - distance) / zone.shrinkPerSecond;
    }
    return reading;
}

std::string ZoneGuide::Clock(float seconds) {
    // The small subtraction absorbs float error before rounding up: 60.00005 gives 1:00, not 1:01.
    const int whole = std::max(0, static_cast<int>(std::ceil(seconds - 1e-4f)));
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

glm::vec2 ZoneGuide::EdgePoint(glm::vec2 size, glm::vec2 direction, float margin) {
    const float length = glm::length(direction);
    if (length <= 1e-6f) return glm::vec2(0.0f);
    const glm::vec2 d = direction / length;
    const float hw = std::max(0.0f, size.x / 2 - margin), hh = std::max(0.0f, size.y / 2 - margin);
    const float inf = std::numeric_limits<float>::infinity();
    // Distance along the ray to the side edges, and below to the top or bottom; the nearer one
    // wins. Size 1640 by 660 with direction (1, 1) gives (330, 330). A component near zero never
    // meets its edge, hence infinity.
    const float tx = std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : inf;
    const float ty = std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : inf;
    return d * std::min(tx, ty);
}

float ZoneGuide::ArrowDegrees(glm::vec2 direction) {
    // Counter-clockwise degrees from straight up: (0, 1) gives 0 and (1, 0) gives -90.
    return glm::degrees(std::atan2(-direction.x, direction.y));
}

}  // namespace kestrel
