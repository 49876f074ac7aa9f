#pragma once
// Keeps the demo scene alive until the battle takes over the window: a walker going round in
// circles with its aim strip in front of it, an item turning and hopping.
#include "platform/core/Component.h"

#include <glm/vec3.hpp>

namespace kestrel {

class LineRenderer;

class DemoMotion : public Component {
public:
    enum class Kind { Walk, Hop };

    Kind kind = Kind::Walk;
    glm::vec3 center{0.0f};
    float radius = 3;
    float speed = 0.6f;           // turns per ten seconds when walking, hops per second when hopping
    LineRenderer* aim = nullptr;  // a child of the same object, moved with it

    void Update() override;
};

}  // namespace kestrel
