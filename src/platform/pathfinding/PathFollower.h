#pragma once
// A position travelling along a polyline, for walkers that steer towards a point ahead of
// them. Distances along the path are 3-D; the nearest-point and circle operations work on
// the ground plane (x, z). The position only moves forward except through
// MoveToClosestPoint and MoveToStart.
#include <glm/vec3.hpp>

#include <vector>

namespace kestrel {

class PathFollower {
public:
    // Takes the points and moves to the start. Fewer than two points make it invalid.
    void SetPath(std::vector<glm::vec3> points);
    void Clear();

    bool valid() const { return points_.size() >= 2; }
    const std::vector<glm::vec3>& points() const { return points_; }

    // The current point (the origin when invalid).
    glm::vec3 position() const;
    // Unit direction of the current segment (zero when invalid or degenerate).
    glm::vec3 tangent() const;
    int segmentIndex() const { return segment_; }
    float distanceTravelled() const;
    // Length from the current point to the end; exactly 0 at the end (and when invalid).
    float remainingDistance() const;
    float totalLength() const { return valid() ? cumulative_.back() : 0.0f; }
    bool endReached() const { return valid() && segment_ == int(points_.size()) - 2 && t_ >= 1.0f; }

    void MoveToStart();
    void MoveToEnd();
    // Moves along the path by `distance` (negative moves back), stopping at the ends.
    void MoveToDistance(float distance);
    // Moves to the point of the whole path nearest to `point` on the ground (the earliest of equals).
    void MoveToClosestPoint(glm::vec3 point);
    // Moves forward to where a circle of `radius` around `centre` leaves the path: past the
    // corners inside the circle, to the farthest crossing on the first segment that leaves
    // it; to the end when the rest of the path lies inside. When the circle misses the
    // current segment altogether, to the segment's point nearest the centre (never backwards).
    void MoveToCircleIntersection(glm::vec3 centre, float radius);

private:
    glm::vec3 PointAt(int segment, float t) const;

    std::vector<glm::vec3> points_;
    std::vector<float> cumulative_;  // length from the start to each point
    int segment_ = 0;
    float t_ = 0;  // fraction along the current segment
};

}  // namespace kestrel
