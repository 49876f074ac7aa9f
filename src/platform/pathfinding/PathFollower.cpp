/*
 * Tracks a place on a polyline as a segment index and a fraction along that segment. SetPath also
 * stores running lengths, which the distance queries and MoveToDistance rely on. The moves change
 * only segment_ and t_. Nearest-point and circle tests ignore height, while the lengths include
 * it.
 */
#include "platform/pathfinding/PathFollower.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {
float Ground2(glm::vec3 a, glm::vec3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}
// Fraction along a -> b of the ground point nearest to p.
float ClosestFraction(glm::vec3 a, glm::vec3 b, glm::vec3 p) {
    float dx = b.x - a.x, dz = b.z - a.z;
    float len2 = dx * dx + dz * dz;
    // Coincident points have no direction; this avoids dividing by zero.
    if (len2 <= 0) return 0;
    return std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0f, 1.0f);
}
}  // namespace

void PathFollower::SetPath(std::vector<glm::vec3> points) {
    points_ = std::move(points);
    cumulative_.assign(points_.size(), 0.0f);
    for (std::size_t i = 1; i < points_.size(); ++i) {
        // Length from the start to point i: (0,0,0), (3,0,0), (3,0,4) give 0, 3, 7.
        cumulative_[i] = cumulative_[i - 1] + glm::distance(points_[i - 1], points_[i]);
    }
    MoveToStart();
}

void PathFollower::Clear() { SetPath({}); }

glm::vec3 PathFollower::PointAt(int segment, float t) const {
    const glm::vec3& a = points_[segment];
    const glm::vec3& b = points_[segment + 1];
    // Returns b itself, since a + (b - a) can differ from it by rounding.
    return t >= 1.0f ? b : a + (b - a) * t;
}

glm::vec3 PathFollower::position() const { return valid() ? PointAt(segment_, t_) : glm::vec3(0); }

glm::vec3 PathFollower::tangent() const {
    if (!valid()) return glm::vec3(0);
    glm::vec3 d = points_[segment_ + 1] - points_[segment_];
    float len = glm::length(d);
    return len > 0 ? d / len : glm::vec3(0);
}

float PathFollower::distanceTravelled() const {
    if (!valid()) return 0;
    return cumulative_[segment_] + (cumulative_[segment_ + 1] - cumulative_[segment_]) * t_;
}

float PathFollower::remainingDistance() const {
    if (!valid()) return 0;
    float segmentLength = cumulative_[segment_ + 1] - cumulative_[segment_];
    // Summed from the end so that the last point gives exactly 0.
    return (cumulative_.back() - cumulative_[segment_ + 1]) + segmentLength * (1.0f - t_);
}

void PathFollower::MoveToStart() {
    segment_ = 0;
    t_ = 0;
}

void PathFollower::MoveToEnd() {
    // The end is the last segment at fraction 1, not a segment past it, because readers also use
    // point segment_ + 1.
    segment_ = valid() ? int(points_.size()) - 2 : 0;
    t_ = valid() ? 1.0f : 0.0f;
}

void PathFollower::MoveToDistance(float distance) {
    if (!valid()) return;
    if (distance <= 0) return MoveToStart();
    if (distance >= cumulative_.back()) return MoveToEnd();
    // Finds the first point beyond the distance; the segment starts one before it. With lengths 0,
    // 3, 7, a distance of 5 gives segment 1 and t = 0.5, and exactly 3 gives the start of segment
    // 1.
    auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), distance);
    segment_ = std::clamp(int(it - cumulative_.begin()) - 1, 0, int(points_.size()) - 2);
    float len = cumulative_[segment_ + 1] - cumulative_[segment_];
    t_ = len > 0 ? (distance - cumulative_[segment_]) / len : 1.0f;
}

// Checks the whole path, so the place can also jump backwards. Of equally near segments the first
// wins.
void PathFollower::MoveToClosestPoint(glm::vec3 point) {
    if (!valid()) return;
    float best = -1;
    for (int i = 0; i + 1 < int(points_.size()); ++i) {
        float t = ClosestFraction(points_[i], points_[i + 1], point);
        float d = Ground2(PointAt(i, t), point);
        if (best < 0 || d < best) {
            best = d;
            segment_ = i;
            t_ = t;
        }
    }
}

// Moves forward to where the path leaves the circle, starting from the current segment.
void PathFollower::MoveToCircleIntersection(glm::vec3 centre, float radius) {
    if (!valid()) return;
    float r2 = radius * radius;
    int last = int(points_.size()) - 2;
    // Corners inside the circle are passed.
    while (segment_ < last && Ground2(points_[segment_ + 1], centre) < r2) {
        // The old fraction belonged to the segment just left.
        ++segment_;
        t_ = 0;
    }
    glm::vec3 a = points_[segment_], b = points_[segment_ + 1];
    if (segment_ == last && Ground2(b, centre) < r2) {
        t_ = 1;
        return;
    }
    // |a + t (b - a) - c|^2 = r^2 on the ground, for the larger root.
    float dx = b.x - a.x, dz = b.z - a.z;
    float fx = a.x - centre.x, fz = a.z - centre.z;
    float qa = dx * dx + dz * dz;
    if (qa <= 0) {
        t_ = 1;  // a zero-length segment: nothing to walk on it
        return;
    }
    float qb = 2 * (fx * dx + fz * dz);
    float qc = fx * fx + fz * fz - r2;
    float disc = qb * qb - 4 * qa * qc;
    // For a = (0,0), b = (10,0), centre (2,0) and radius 3, the roots are -0.1 and 0.5, and 0.5 is
    // the exit at x = 5. A negative discriminant means the line misses the circle, so the point
    // nearest to the centre is used.
    float t = disc >= 0 ? (-qb + std::sqrt(disc)) / (2 * qa) : ClosestFraction(a, b, centre);
    // Taking the larger of t and t_ prevents moving back on the segment; the clamp handles a root
    // beyond b.
    t_ = std::clamp(std::max(t, t_), 0.0f, 1.0f);
}

}  // namespace kestrel
