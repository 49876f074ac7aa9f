#pragma once
// Collects the triangles of renderers in world space. Shapes are given in the local units of the
// current matrix, each with its outward normal; `style` applies to everything emitted after it
// is set. Curved shapes are faceted with `segments` around.
#include "platform/visual/MeshFace.h"

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

class MeshBuilder {
public:
    // Box faces, for Box's mask.
    enum BoxFace : std::uint8_t {
        kRight = 1,
        kLeft = 2,
        kTop = 4,
        kBottom = 8,
        kFront = 16,
        kBack = 32,
        kAllFaces = 63
    };
    // The axis a flat shape faces.
    enum class Axis { Y, Z };

    FaceStyle style;

    void SetMatrix(const glm::mat4& localToWorld);
    const glm::mat4& matrix() const { return matrix_; }

    void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 normal);
    // Corners in order around the quad.
    void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal);
    void Box(glm::vec3 center, glm::vec3 size, std::uint8_t faces = kAllFaces);
    // A cylinder, cone or truncated cone standing on baseCenter along +y.
    void Frustum(glm::vec3 baseCenter, float bottomRadius, float topRadius, float height, int segments,
                 bool bottomCap = true, bool topCap = true);
    // An ellipsoid with these half-axes.
    void Sphere(glm::vec3 center, glm::vec3 radii, int segments, int rings);
    // A flat disc (inner 0) or ring in the plane across `axis`.
    void Annulus(glm::vec3 center, float innerRadius, float outerRadius, int segments, Axis axis = Axis::Y);
    // A gable roof over a footprint (size.x by size.z) standing on baseCenter, ridge along the
    // longer side, size.y high.
    void Gable(glm::vec3 baseCenter, glm::vec3 size);
    void Label(glm::vec3 localPosition, std::string text, float fontSize, Color color, bool bold = false);

    std::vector<MeshFace>& faces() { return faces_; }
    const std::vector<MeshFace>& faces() const { return faces_; }
    std::vector<MeshLabel>& labels() { return labels_; }
    const std::vector<MeshLabel>& labels() const { return labels_; }
    void Clear();

private:
    glm::vec3 ToWorld(glm::vec3 p) const;
    glm::vec3 NormalToWorld(glm::vec3 n) const;

    glm::mat4 matrix_{1.0f};
    glm::mat3 normalMatrix_{1.0f};
    bool normalMatrixValid_ = true;
    std::vector<MeshFace> faces_;
    std::vector<MeshLabel> labels_;
};

}  // namespace kestrel
