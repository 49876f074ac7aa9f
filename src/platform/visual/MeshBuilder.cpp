/*
 * Turns simple solids and flat shapes into world-space triangles, and collects text labels. Each
 * shape method works in local units and ends in Triangle, often by way of Quad, which applies the
 * current matrix and copies the current style into the face. The matrix and style therefore have
 * to be set before a shape is added; later changes touch only what follows. The shapes order their
 * corners so that cross(b - a, c - a) points to the same side as the normal.
 */
#include "platform/visual/MeshBuilder.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace kestrel {

// Normals need the inverse transpose to stay perpendicular under uneven scale: with x scaled by 2,
// (1, 1, 0) turns into (0.5, 1, 0) before it is normalised. A matrix with a near-zero determinant
// has no usable inverse, so its plain 3x3 part is used instead.
void MeshBuilder::SetMatrix(const glm::mat4& localToWorld) {
    matrix_ = localToWorld;
    glm::mat3 linear(localToWorld);
    float det = glm::determinant(linear);
    normalMatrixValid_ = std::fabs(det) > 1e-12f;
    normalMatrix_ = normalMatrixValid_ ? glm::transpose(glm::inverse(linear)) : linear;
}

glm::vec3 MeshBuilder::ToWorld(glm::vec3 p) const {
    return glm::vec3(matrix_ * glm::vec4(p, 1.0f));
}

glm::vec3 MeshBuilder::NormalToWorld(glm::vec3 n) const {
    glm::vec3 w = normalMatrix_ * n;
    float length = glm::length(w);
    // A normal that collapses to zero length becomes straight up instead of dividing by zero.
    return length > 1e-12f ? w / length : glm::vec3(0, 1, 0);
}

void MeshBuilder::Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 normal) {
    MeshFace face;
    face.points = {ToWorld(a), ToWorld(b), ToWorld(c)};
    face.normal = NormalToWorld(normal);
    face.style = style;
    faces_.push_back(face);
}

void MeshBuilder::Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal) {
    Triangle(a, b, c, normal);
    Triangle(a, c, d, normal);
    // Texture coordinates run a (0, 1) .. c (1, 0): a quad given bottom-left first shows a
    // picture upright.
    MeshFace& second = faces_.back();
    // The two Triangle calls pushed one face each, so the pair sits at the end of faces_.
    MeshFace& first = faces_[faces_.size() - 2];
    first.uv = {glm::vec2(0, 1), glm::vec2(0, 0), glm::vec2(1, 0)};
    second.uv = {glm::vec2(0, 1), glm::vec2(1, 0), glm::vec2(1, 1)};
}

void MeshBuilder::Box(glm::vec3 center, glm::vec3 size, std::uint8_t faces) {
    glm::vec3 h = size * 0.5f;
    glm::vec3 lo = center - h;
    glm::vec3 hi = center + h;
    if (faces & kRight)
        Quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {1, 0, 0});
    if (faces & kLeft)
        Quad({lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}, {-1, 0, 0});
    if (faces & kTop)
        Quad({lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {0, 1, 0});
    if (faces & kBottom)
        Quad({lo.x, lo.y, hi.z}, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {0, -1, 0});
    if (faces & kFront)
        Quad({hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {0, 0, 1});
    if (faces & kBack)
        Quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {0, 0, -1});
}

void MeshBuilder::Frustum(glm::vec3 baseCenter, float bottomRadius, float topRadius, float height,
                          int segments, bool bottomCap, bool topCap) {
    // Fewer than 3 segments enclose nothing. The first corner lies on +x, so 4 segments give a
    // pyramid with its corners on the x and z axes.
    segments = std::max(segments, 3);
    const float step = glm::two_pi<float>() / float(segments);
    const glm::vec3 top = baseCenter + glm::vec3(0, height, 0);
    // The side's normal leans up as the shape narrows.
    const float slope = height > 1e-6f ? (bottomRadius - topRadius) / height : 0.0f;
    for (int i = 0; i < segments; ++i) {
        float a0 = step * float(i);
        float a1 = step * float(i + 1);
        float am = (a0 + a1) * 0.5f;
        glm::vec3 d0(std::cos(a0), 0, std::sin(a0));
        glm::vec3 d1(std::cos(a1), 0, std::sin(a1));
        // One normal for the whole facet, taken at its middle angle. From radius 1 to 0 over a
        // height of 2, slope is 0.5, so the normal leans up by about 27 degrees.
        glm::vec3 normal = glm::normalize(glm::vec3(std::cos(am), slope, std::sin(am)));
        glm::vec3 b0 = baseCenter + d0 * bottomRadius, b1 = baseCenter + d1 * bottomRadius;
        glm::vec3 t0 = top + d0 * topRadius, t1 = top + d1 * topRadius;
        // An end that shrinks to a point gets one triangle per segment, since a quad would have a
        // zero-area half.
        if (topRadius <= 1e-6f) {
            Triangle(b0, top, b1, normal);
        } else if (bottomRadius <= 1e-6f) {
            Triangle(baseCenter, t0, t1, normal);
        } else {
            Quad(b0, t0, t1, b1, normal);
        }
        if (bottomCap && bottomRadius > 1e-6f) Triangle(baseCenter, b0, b1, {0, -1, 0});
        if (topCap && topRadius > 1e-6f) Triangle(top, t1, t0, {0, 1, 0});
    }
}

void MeshBuilder::Sphere(glm::vec3 center, glm::vec3 radii, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    // The rings' and segments' sines and cosines, worked out once per sphere.
    thread_local std::vector<glm::vec2> polars, azimuths;
    polars.resize(std::size_t(rings) + 1);
    // One entry more than there are segments, so s + 1 can be looked up on the last segment
    // without wrapping round.
    azimuths.resize(std::size_t(segments) + 1);
    for (int r = 0; r <= rings; ++r) {
        const float polar = glm::pi<float>() * float(r) / float(rings);
        polars[r] = {std::sin(polar), std::cos(polar)};
    }
    for (int k = 0; k <= segments; ++k) {
        const float azimuth = glm::two_pi<float>() * float(k) / float(segments);
        azimuths[k] = {std::cos(azimuth), std::sin(azimuth)};
    }
    auto point = [&](int ring, int segment) {
        const glm::vec2 p = polars[ring], a = azimuths[segment];
        return glm::vec3(p.x * a.x, p.y, p.x * a.y);
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            glm::vec3 u00 = point(r, s), u01 = point(r, s + 1), u10 = point(r + 1, s),
                      u11 = point(r + 1, s + 1);
            // The normal of an ellipsoid at unit direction u is u / radii (then normalised).
            glm::vec3 mid = glm::normalize(u00 + u01 + u10 + u11);
            glm::vec3 normal = glm::normalize(mid / radii);
            glm::vec3 p00 = center + u00 * radii, p01 = center + u01 * radii;
            glm::vec3 p10 = center + u10 * radii, p11 = center + u11 * radii;
            // At the poles one edge of the patch shrinks to a point, so one triangle covers it.
            // With 4 segments and 2 rings, as the Crystal figure uses, both rings touch a pole and
            // the result is 8 triangles.
            if (r == 0) {
                Triangle(p00, p11, p10, normal);
            } else if (r == rings - 1) {
                Triangle(p00, p01, p10, normal);
            } else {
                Quad(p00, p01, p11, p10, normal);
            }
        }
    }
}

void MeshBuilder::Annulus(glm::vec3 center, float innerRadius, float outerRadius, int segments, Axis axis) {
    segments = std::max(segments, 3);
    const float step = glm::two_pi<float>() / float(segments);
    auto at = [&](float angle, float radius) {
        float c = std::cos(angle) * radius, s = std::sin(angle) * radius;
        return axis == Axis::Y ? center + glm::vec3(c, 0, s) : center + glm::vec3(c, s, 0);
    };
    glm::vec3 normal = axis == Axis::Y ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, -1);
    for (int i = 0; i < segments; ++i) {
        float a0 = step * float(i), a1 = step * float(i + 1);
        if (innerRadius <= 1e-6f) {
            // A full disc is a fan from the centre; a1 comes before a0 so that the triangle winds
            // to match normal.
            Triangle(center, at(a1, outerRadius), at(a0, outerRadius), normal);
        } else {
            Quad(at(a0, innerRadius), at(a1, innerRadius), at(a1, outerRadius), at(a0, outerRadius), normal);
        }
    }
}

void MeshBuilder::Gable(glm::vec3 baseCenter, glm::vec3 size) {
    glm::vec3 h = size * 0.5f;
    float y0 = baseCenter.y, y1 = baseCenter.y + size.y;
    float x0 = baseCenter.x - h.x, x1 = baseCenter.x + h.x;
    float z0 = baseCenter.z - h.z, z1 = baseCenter.z + h.z;
    // The ridge follows the longer side, and x on a tie. The roof normals come from the slope: a
    // depth of 4 and a height of 2 give (0, 2, 2) before normalising, a 45 degree roof.
    if (size.x >= size.z) {  // ridge along x
        glm::vec3 r0(x0, y1, baseCenter.z), r1(x1, y1, baseCenter.z);
        glm::vec3 nBack = glm::normalize(glm::vec3(0, h.z, -size.y));
        glm::vec3 nFront = glm::normalize(glm::vec3(0, h.z, size.y));
        Quad({x0, y0, z0}, r0, r1, {x1, y0, z0}, nBack);
        Quad({x1, y0, z1}, r1, r0, {x0, y0, z1}, nFront);
        Triangle({x0, y0, z1}, r0, {x0, y0, z0}, {-1, 0, 0});
        Triangle({x1, y0, z0}, r1, {x1, y0, z1}, {1, 0, 0});
    } else {  // ridge along z
        glm::vec3 r0(baseCenter.x, y1, z0), r1(baseCenter.x, y1, z1);
        glm::vec3 nLeft = glm::normalize(glm::vec3(-size.y, h.x, 0));
        glm::vec3 nRight = glm::normalize(glm::vec3(size.y, h.x, 0));
        Quad({x0, y0, z1}, r1, r0, {x0, y0, z0}, nLeft);
        Quad({x1, y0, z0}, r0, r1, {x1, y0, z1}, nRight);
        Triangle({x0, y0, z0}, r0, {x1, y0, z0}, {0, 0, -1});
        Triangle({x1, y0, z1}, r1, {x0, y0, z1}, {0, 0, 1});
    }
}

void MeshBuilder::Label(glm::vec3 localPosition, std::string text, float fontSize, Color color, bool bold) {
    // The position goes through the matrix at once, so later SetMatrix calls leave the label where
    // it is.
    labels_.push_back({ToWorld(localPosition), std::move(text), fontSize, color, bold});
}

// Only faces and labels go; the matrix and style carry over into whatever is built next.
void MeshBuilder::Clear() {
    faces_.clear();
    labels_.clear();
}

}  // namespace kestrel
