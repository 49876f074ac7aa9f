/*
 * Cuts a convex polygon down to what lies inside five clip-space planes, one plane at a time.
 * ToView skips planes that cut nothing, passes the rest to AgainstPlane, and swaps polygon and
 * scratch after each cut so the next plane works on the last result.
 */
#include "render/ClipPolygon.h"

#include <glm/geometric.hpp>

#include <array>
#include <utility>

namespace kestrel {

void ClipPolygon::AgainstPlane(const std::vector<ClipVertex>& in, const glm::vec4& plane,
                               std::vector<ClipVertex>& out) {
    // Clearing first means in and out must be different vectors.
    out.clear();
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % n];
        float da = glm::dot(plane, a.clip);
        float db = glm::dot(plane, b.clip);
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) {
            // The signs differ here, so da - db is not zero: da = 3 and db = -1 give t = 0.75,
            // three quarters of the way from a to b.
            float t = da / (da - db);
            out.push_back({a.clip + (b.clip - a.clip) * t, a.uv + (b.uv - a.uv) * t});
        }
    }
}

void ClipPolygon::ToView(std::vector<ClipVertex>& polygon, std::vector<ClipVertex>& scratch) {
    const float g = kGuardBand;
    // The near plane first: afterwards every w is positive.
    const std::array<glm::vec4, 5> planes = {glm::vec4(0, 0, 1, 1), glm::vec4(-1, 0, 0, g),
                                             glm::vec4(1, 0, 0, g), glm::vec4(0, -1, 0, g),
                                             glm::vec4(0, 1, 0, g)};
    for (const glm::vec4& plane : planes) {
        if (polygon.empty()) return;
        bool allInside = true;
        for (const ClipVertex& v : polygon) {
            if (glm::dot(plane, v.clip) < 0) {
                allInside = false;
                break;
            }
        }
        if (allInside) continue;
        AgainstPlane(polygon, plane, scratch);
        std::swap(polygon, scratch);
    }
    if (polygon.size() < 3) polygon.clear();
}

}  // namespace kestrel
