#pragma once
// The nearest enemy the private skill may aim at; implemented by the perception library.
#include <glm/vec3.hpp>

#include <optional>

namespace kestrel {

class IPlayerAutoTarget {
public:
    virtual ~IPlayerAutoTarget() = default;
    // The target's position, or nothing when there is none.
    virtual std::optional<glm::vec3> TargetPosition() const = 0;
};

}  // namespace kestrel
