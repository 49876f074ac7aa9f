#pragma once
// An axis-aligned box in world (or local) units. An empty box holds nothing until a point is added.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <limits>

namespace kestrel {

struct Bounds {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};

    static Bounds FromCenterSize(glm::vec3 center, glm::vec3 size) {
        return {center - size * 0.5f, center + size * 0.5f};
    }

    bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }

    void Encapsulate(glm::vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Encapsulate(const Bounds& other) {
        if (other.empty()) return;
        Encapsulate(other.min);
        Encapsulate(other.max);
    }
    bool Contains(glm::vec3 p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }

    // The box around this box's eight corners carried through `m`.
    Bounds Transformed(const glm::mat4& m) const {
        Bounds out;
        if (empty()) return out;
        for (int i = 0; i < 8; ++i) {
            glm::vec3 corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
            out.Encapsulate(glm::vec3(m * glm::vec4(corner, 1.0f)));
        }
        return out;
    }
};

}  // namespace kestrel
