#pragma once
// Which boxes hide the followed hero from the camera: a box is picked when it cuts one of the
// lines of sight from the eye to the hero's figure (its feet, middle and head, and a margin
// either side of it), so the hero and the ground just around it always show. Pure geometry,
// so the choice is tested without a window.
#include "platform/visual/Bounds.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <span>
#include <vector>

namespace kestrel {

class CameraFollowOcclusion {
public:
    static constexpr float kHeroHeight = 2.0f;
    // Half the width of the view kept clear around the hero.
    static constexpr float kClearance = 0.6f;

    // Indices into `boxes` of those that hide part of the hero standing at `heroFeet`.
    static std::vector<std::size_t> Select(glm::vec3 eye, glm::vec3 heroFeet, std::span<const Bounds> boxes,
                                           float heroHeight = kHeroHeight, float clearance = kClearance);

    // True when the segment from `a` to `b` passes through the box (touching counts).
    static bool SegmentHitsBox(glm::vec3 a, glm::vec3 b, const Bounds& box);
};

}  // namespace kestrel
