#pragma once
// The map's character start points, handed out in a shuffled order and reused from the
// start once all are taken.
#include "platform/core/Component.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <vector>

namespace kestrel {

class PlayerPostions : public Component {
public:
    std::vector<glm::vec3> playerPositions;
    std::size_t index = 0;

    // Fisher-Yates with the world's generator.
    void Shuffer();
    // The point at `index` (wrapping); the origin when there are no points.
    glm::vec3 GetNext();
};

}  // namespace kestrel
