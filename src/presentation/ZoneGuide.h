#pragma once
// What the HUD tells the local player about the shrinking zone, worked out from the zone's
// figures alone (no world): inside or out, how far to safety and in which direction, when the
// shrinking edge reaches the hero, and how long until the zone stops shrinking. Also where an
// arrow at the screen's edge sits to point along a direction.
#include <glm/vec2.hpp>

#include <optional>
#include <string>

namespace kestrel {

class MapScaler;

class ZoneGuide {
public:
    struct Zone {
        bool active = false;        // shrinking
        glm::vec2 centre{0.0f};     // on the ground (x, z)
        float range = 0;            // safe radius now
        float shrinkPerSecond = 0;  // how fast the radius falls while active
        float minRange = 0;         // where the shrinking stops
    };
    struct Reading {
        bool outside = false;
        float distanceToSafety = 0;          // to the edge, 0 inside
        glm::vec2 toSafety{0.0f};            // unit, from the hero towards the centre (zero at it)
        std::optional<float> secondsToEdge;  // inside: when the edge passes the hero (none: never)
        float secondsToClosed = 0;           // until the shrinking stops (0 when not active)
    };
    // Warn the player this many seconds before the edge reaches them.
    static constexpr float kWarnSeconds = 12.0f;

    static Zone Of(const MapScaler& zone);
    static Reading Read(const Zone& zone, glm::vec2 hero);
    // Whole seconds, rounded up, as "m:ss" ("0:09", "4:45").
    static std::string Clock(float seconds);
    // The point `margin` inside the edge of a rect of `size` centred on the origin, along `direction`
    // from the origin (the origin itself for a zero direction).
    static glm::vec2 EdgePoint(glm::vec2 size, glm::vec2 direction, float margin);
    // Degrees about the screen normal that turn an arrow drawn pointing up (+y) to `direction`.
    static float ArrowDegrees(glm::vec2 direction);
};

}  // namespace kestrel
