#pragma once
// One directional light and the ambient light of the scene: flat shading per face.
#include "platform/base/Color.h"

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>

namespace kestrel {

struct SceneLight {
    // The way the light travels: from above, a little from the viewer's left and front, so
    // tops are brightest and the sides of a box differ from each other.
    glm::vec3 direction = glm::normalize(glm::vec3(-0.35f, -1.0f, 0.55f));
    float ambient = 0.55f;
    float diffuse = 0.45f;

    float Intensity(glm::vec3 normal) const {
        return ambient + diffuse * std::max(0.0f, glm::dot(glm::normalize(normal), -direction));
    }
    Color Shade(Color c, glm::vec3 normal) const {
        float k = Intensity(normal);
        return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
    }
};

}  // namespace kestrel
