#pragma once
// Where the camera that is about to draw stands: what camera-facing shapes turn towards.
#include <glm/vec3.hpp>

namespace kestrel {

struct ViewContext {
    glm::vec3 position{0.0f};
    glm::vec3 forward{0, 0, 1};
    glm::vec3 right{1, 0, 0};
    glm::vec3 up{0, 1, 0};
    bool orthographic = false;
};

}  // namespace kestrel
