/*
 * Tests lines of sight from the eye to seven points on and around the hero against axis-aligned
 * boxes. Select builds the points and reports each box that SegmentHitsBox finds on at least one
 * line; neither keeps state.
 */
#include "presentation/CameraFollowOcclusion.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrel {

bool CameraFollowOcclusion::SegmentHitsBox(glm::vec3 a, glm::vec3 b, const Bounds& box) {
    if (box.empty()) return false;
    // Slab test over the segment's parameter range [0, 1].
    const glm::vec3 d = b - a;
    float enter = 0, leave = 1;
    for (int axis = 0; axis < 3; ++axis) {
        // Along an axis where the segment barely moves, the division below would blow up. The
        // start then has to lie between the two faces already.
        if (std::fabs(d[axis]) < 1e-7f) {
            if (a[axis] < box.min[axis] || a[axis] > box.max[axis]) return false;
            continue;
        }
        float t0 = (box.min[axis] - a[axis]) / d[axis];
        float t1 = (box.max[axis] - a[axis]) / d[axis];
        // A segment running towards the negative side meets the max face first, so the two are put
        // in order. Going from 0 to 10 past a slab from 4 to 6 gives 0.4 and 0.6.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

std::vector<std::size_t> CameraFollowOcclusion::Select(glm::vec3 eye, glm::vec3 heroFeet,
                                                       std::span<const Bounds> boxes, float heroHeight,
                                                       float clearance) {
    // Sideways on the ground, across the line from the eye to the hero.
    glm::vec3 across(heroFeet.z - eye.z, 0, eye.x - heroFeet.x);
    const float length = glm::length(across);
    // With the eye straight above the hero there is no sideways direction, so the x axis stands in
    // and avoids a division by zero.
    across = length > 1e-5f ? across / length : glm::vec3(1, 0, 0);
    const glm::vec3 up(0, heroHeight, 0);
    const std::array<glm::vec3, 7> targets{
        heroFeet + up * 0.05f,
        heroFeet + up * 0.5f,
        heroFeet + up,
        heroFeet + up * 0.5f + across * clearance,
        heroFeet + up * 0.5f - across * clearance,
        heroFeet + up * 0.05f + across * clearance,
        heroFeet + up * 0.05f - across * clearance,
    };
    std::vector<std::size_t> picked;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (const glm::vec3& target : targets) {
            if (SegmentHitsBox(eye, target, boxes[i])) {
                picked.push_back(i);
                // One blocked line is enough, and leaving here lists each index once, in rising
                // order.
                break;
            }
        }
    }
    return picked;
}

}  // namespace kestrel
