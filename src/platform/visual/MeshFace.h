#pragma once
// One triangle of a renderer's mesh in world space, as the renderer draws it.
#include "platform/base/Color.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace kestrel {

// Which side is skipped: closed solids skip faces turned away from the camera; flat pieces
// (ground, rings, strips) are seen from both sides; an outline hull skips its front.
enum class FaceCull : std::uint8_t { Back, None, Front };

struct FaceStyle {
    Color color;
    FaceCull cull = FaceCull::Back;
    bool lit = true;  // shaded by the light; false keeps the colour as it is (rings, strips, marks)
    int pass = 0;     // lower passes of a part are drawn first (outline hulls under the body)
    // Parts of one renderer sorted apart from each other, each by its own distance: the walls
    // and floor of an open house, so what stands inside goes between them. 0 is the whole shape.
    int part = 0;
    // Added to the renderer's sortingOrder for this part (an open house's floor lies under
    // everything standing at the renderer's order).
    int orderOffset = 0;
    const std::string* sprite = nullptr;  // texture key; the string belongs to the renderer
};

struct MeshFace {
    std::array<glm::vec3, 3> points;
    std::array<glm::vec2, 3> uv{};
    glm::vec3 normal{0, 1, 0};  // unit, pointing out of the front side
    FaceStyle style;

    glm::vec3 centroid() const { return (points[0] + points[1] + points[2]) / 3.0f; }
};

// Text pinned to a point of the scene, drawn upright over the picture (names, floating numbers).
struct MeshLabel {
    glm::vec3 position{0.0f};
    std::string text;
    float fontSize = 18;  // pixels
    Color color;
    bool bold = false;
};

}  // namespace kestrel
