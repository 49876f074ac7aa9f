#pragma once
// The shrinking zone as the conductor uses it; found in the scene, optional.
#include <glm/vec3.hpp>

namespace kestrel {

class IBattleZone {
public:
    virtual ~IBattleZone() = default;
    virtual void SetZoneVisible(bool visible) = 0;
    // Shows the zone and starts shrinking it around `center`.
    virtual void StartZone(glm::vec3 center) = 0;
};

}  // namespace kestrel
