/*
 * Answers overlap, ray and circle-cast queries against the colliders' fixtures on the ground
 * plane. Each public query rejects unusable input first and returns empty, then syncs, then
 * gathers candidate fixtures and passes each through the same Accepts filter. The two overlap
 * queries place a shape in world space and share one search. Ray casts rely on Box2D's own ray
 * walk, and the circle cast takes candidates from a box query and casts against each. Ids settle
 * ties and order the results, so the order in which fixtures are visited does not show.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/GroundPose.h"
#include "platform/physics/PhysicsWorldDetail.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

// Queries: overlaps, ray casts and circle casts on the ground, in a stable order.
namespace kestrel {
namespace physics_detail {
namespace {

// Far more than the rounding of the tests below, far less than any shape's size.
constexpr float kSureMargin = 0.01f;

// InnerPoint and DeepInside cast anything that is not a circle to a polygon, so SurelyOverlap must
// check this before calling them.
bool Solid(const b2Shape& s) {
    return s.m_type == b2Shape::e_circle || s.m_type == b2Shape::e_polygon;
}

// A point inside the shape, in world space: a circle's centre, a polygon's centroid.
b2Vec2 InnerPoint(const b2Shape& s, const b2Transform& xf) {
    if (s.m_type == b2Shape::e_circle) return b2Mul(xf, static_cast<const b2CircleShape&>(s).m_p);
    return b2Mul(xf, static_cast<const b2PolygonShape&>(s).m_centroid);
}

// The point lies inside the shape by more than the margin.
bool DeepInside(const b2Shape& s, const b2Transform& xf, b2Vec2 p) {
    if (s.m_type == b2Shape::e_circle) {
        const auto& circle = static_cast<const b2CircleShape&>(s);
        // Shrinking the radius keeps rounding from producing a false yes: with radius 0.5 a point
        // 0.495 from the centre is refused, because r is 0.49. The test for r > 0 matters because
        // a negative r would square to a positive bound and let a zero-radius circle contain
        // points.
        const float r = circle.m_radius - kSureMargin;
        return r > 0 && b2DistanceSquared(b2Mul(xf, circle.m_p), p) < r * r;
    }
    const auto& polygon = static_cast<const b2PolygonShape&>(s);
    // The point goes into the polygon's local space once, which is cheaper than moving each vertex
    // and normal into the world.
    const b2Vec2 local = b2MulT(xf, p);
    for (int i = 0; i < polygon.m_count; ++i) {
        // The dot product is the signed distance to the edge's line, negative inside. For an edge
        // at x = 1 facing +x, a point at x = 0.98 gives -0.02 and passes, while 0.995 gives -0.005
        // and is refused.
        if (b2Dot(polygon.m_normals[i], local - polygon.m_vertices[i]) > -kSureMargin) return false;
    }
    return polygon.m_count >= 3;
}

}  // namespace

bool SurelyOverlap(const b2Shape& a, const b2Transform& xfA, const b2Shape& b, const b2Transform& xfB) {
    if (!Solid(a) || !Solid(b)) return false;
    // Both directions are tried since a small shape deep in a large one need not contain the large
    // one's inner point.
    return DeepInside(a, xfA, InnerPoint(b, xfB)) || DeepInside(b, xfB, InnerPoint(a, xfA));
}

}  // namespace physics_detail

namespace {

using physics_detail::ColliderOf;
using physics_detail::kSweepSlack;
using physics_detail::QueryFixtures;
using physics_detail::ToB2;
using physics_detail::ToGround;

// Adapts a lambda to Box2D's ray callback. The lambda's return value steers the walk: -1 ignores
// the fixture, the hit's fraction shortens the ray to it, and 1 goes on at full length.
template <class Fn>
class RayCallback : public b2RayCastCallback {
public:
    explicit RayCallback(Fn fn) : fn_(std::move(fn)) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        return fn_(fixture, point, normal, fraction);
    }

private:
    Fn fn_;
};

// The identity transform is right because query shapes carry their world position in their own
// coordinates.
void ComputeAabb(const b2Shape& shape, b2AABB& box) {
    b2Transform identity;
    identity.SetIdentity();
    shape.ComputeAABB(&box, identity, 0);
}

// Ground direction of a cast; false when it has no horizontal part.
bool GroundDirection(glm::vec3 direction, glm::vec2& out) {
    const glm::vec2 d(direction.x, direction.z);
    const float length = glm::length(d);
    // Written as a negated comparison so that NaN fails too. A direction of (3, 5, 4) has ground
    // length 5 and becomes (0.6, 0.8).
    if (!(length > 1e-6f) || !std::isfinite(length)) return false;
    out = d / length;
    return true;
}

float CastDistance(float maxDistance) {
    // Zero, negative and NaN distances all become 0, which the casts treat as no hit; infinity is
    // cut to MaxCastDistance.
    if (!(maxDistance > 0)) return 0;
    return std::min(maxDistance, PhysicsWorld::MaxCastDistance);
}

}  // namespace

bool PhysicsWorld::Accepts(const Collider& c, int layerMask, bool includeTriggers) const {
    if (c.destroying()) return false;  // gone for the rest of the frame
    if (!includeTriggers && c.builtTrigger_) return false;
    // The layer is read from the object now, so it holds even where the collider's built layer
    // lags behind.
    return Layers::InMask(c.gameObject().layer, layerMask);
}

std::vector<Collider*> PhysicsWorld::Overlap(const b2Shape& shape, int layerMask, bool includeTriggers) {
    // Must come before any fixture is looked at, since a sync can move or rebuild them.
    SyncForQuery();
    b2AABB box;
    ComputeAabb(shape, box);
    b2Transform identity;
    identity.SetIdentity();
    std::vector<Collider*> found;
    const float minX = box.lowerBound.x - kSweepSlack, maxX = box.upperBound.x + kSweepSlack;
    const float minY = box.lowerBound.y - kSweepSlack, maxY = box.upperBound.y + kSweepSlack;
    const auto consider = [&](Collider* c, b2Fixture* f) {
        if (!Accepts(*c, layerMask, includeTriggers)) return;
        // A collider can own several fixtures; once one of them has matched, the rest are skipped
        // and it is listed once.
        if (std::find(found.begin(), found.end(), c) != found.end()) return;
        const b2Transform& at = f->GetBody()->GetTransform();
        // The cheap test settles deep overlaps; only when it cannot tell does Box2D's exact test
        // run.
        if (physics_detail::SurelyOverlap(shape, identity, *f->GetShape(), at) ||
            b2TestOverlap(&shape, 0, f->GetShape(), 0, identity, at))
            found.push_back(c);
    };
    // After a full sync every collider's built layer is its object's: a query for some layers
    // looks only at theirs. The answer is sorted below, so the order of looking is free.
    if (autoSyncTransforms && layerMask != AllLayers) {
        if (layersStale_) IndexLayers();
        // Visits the set bits from lowest to highest, clearing one each round: mask 10 gives layer
        // 1, then 8 is left and gives layer 3. The unsigned copy keeps the arithmetic well defined
        // for negative masks.
        for (std::uint32_t bits = static_cast<std::uint32_t>(layerMask); bits != 0; bits &= bits - 1) {
            for (Collider* c : byLayer_[std::countr_zero(bits)]) {
                for (b2Fixture* f : c->fixtures_) {
                    const b2AABB& at = f->GetAABB(0);
                    if (at.lowerBound.x > maxX || at.upperBound.x < minX || at.lowerBound.y > maxY ||
                        at.upperBound.y < minY)
                        continue;
                    consider(c, f);
                }
            }
        }
    } else {
        // Also taken for partial masks when automatic sync is off, because built layers may then
        // be out of date and byLayer_ could miss a collider.
        RefreshSweep();
        for (const SweepEntry& e : sweep_) {
            // The list is sorted by minX, so nothing later can reach back into the box. The other
            // three bounds are unsorted and can only skip one entry.
            if (e.minX > maxX) break;
            if (e.maxX < minX || e.minY > maxY || e.maxY < minY) continue;
            consider(e.collider, e.fixture);
        }
    }
    // Sorting by id rather than by pointer keeps the order independent of memory addresses.
    std::sort(found.begin(), found.end(),
              [](const Collider* x, const Collider* y) { return x->physicsId_ < y->physicsId_; });
    return found;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, int layerMask,
                                                   bool includeTriggers) {
    // Radius 0 is allowed and tests a point; negative, NaN and infinite radii find nothing.
    if (!(radius >= 0) || !std::isfinite(radius)) return {};
    b2CircleShape circle;
    circle.m_p = ToB2(ToGround(center));
    circle.m_radius = radius;
    return Overlap(circle, layerMask, includeTriggers);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation,
                                                int layerMask, bool includeTriggers) {
    const float hx = std::abs(halfExtents.x), hz = std::abs(halfExtents.z);
    if (!std::isfinite(hx) || !std::isfinite(hz)) return {};
    b2PolygonShape box;
    // The floor of 0.001 keeps a flat box from collapsing to zero area: half extents (2, 9, 0)
    // give a 2 by 0.001 rectangle, the height being ignored.
    box.SetAsBox(std::max(hx, 0.001f), std::max(hz, 0.001f), ToB2(ToGround(center)),
                 GroundPose::AngleOf(rotation));
    return Overlap(box, layerMask, includeTriggers);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                int layerMask, bool includeTriggers) {
    glm::vec2 d;
    const float distance = CastDistance(maxDistance);
    // Also keeps a zero-length ray from Box2D, which requires start and end to differ.
    if (!GroundDirection(direction, d) || distance <= 0) return std::nullopt;
    SyncForQuery();
    const glm::vec2 from = ToGround(origin);
    std::optional<RaycastHit> best;
    std::uint64_t bestId = 0;
    RayCallback callback(
        [&](b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) -> float {
            Collider* c = ColliderOf(f);
            if (!Accepts(*c, layerMask, includeTriggers)) return -1.0f;
            // The direction has unit length, so a fraction of 0.25 on a 40 long ray is a distance
            // of 10.
            const float along = fraction * distance;
            // Equal distances: the earliest collider wins, whatever order Box2D reports them in.
            if (!best || along < best->distance || (along == best->distance && c->physicsId_ < bestId)) {
                // Box2D's y goes back to world z, and the hit takes the height of the ray's
                // origin.
                best = RaycastHit{c, {point.x, origin.y, point.y}, {normal.x, 0, normal.y}, along};
                bestId = c->physicsId_;
            }
            // Cuts the ray at this hit so that farther fixtures need not be examined.
            return fraction;
        });
    world_->RayCast(&callback, ToB2(from), ToB2(from + d * distance));
    return best;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                 int layerMask, bool includeTriggers) {
    glm::vec2 d;
    const float distance = CastDistance(maxDistance);
    if (!GroundDirection(direction, d) || distance <= 0) return {};
    SyncForQuery();
    const glm::vec2 from = ToGround(origin);
    std::vector<RaycastHit> hits;
    RayCallback callback([&](b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                             float fraction) -> float {
        Collider* c = ColliderOf(f);
        if (!Accepts(*c, layerMask, includeTriggers)) return -1.0f;
        const RaycastHit hit{c, {point.x, origin.y, point.y}, {normal.x, 0, normal.y}, fraction * distance};
        // Several fixtures of one collider may report in any order, so only the nearest hit is
        // kept: 12 followed by 9 leaves 9.
        auto same =
            std::find_if(hits.begin(), hits.end(), [c](const RaycastHit& h) { return h.collider == c; });
        if (same == hits.end()) {
            hits.push_back(hit);
        } else if (hit.distance < same->distance) {
            *same = hit;
        }
        // Keeps the ray at full length, as shortening it would lose the colliders behind this one.
        return 1.0f;
    });
    world_->RayCast(&callback, ToB2(from), ToB2(from + d * distance));
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& x, const RaycastHit& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.collider->physicsId_ < y.collider->physicsId_;
    });
    return hits;
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                   float maxDistance, int layerMask, bool includeTriggers) {
    glm::vec2 d;
    const float distance = CastDistance(maxDistance);
    // Unlike OverlapSphere, a zero radius is refused here.
    if (!GroundDirection(direction, d) || distance <= 0 || !(radius > 0) || !std::isfinite(radius))
        return std::nullopt;
    SyncForQuery();
    const glm::vec2 from = ToGround(origin);
    const glm::vec2 to = from + d * distance;
    b2CircleShape circle;
    circle.m_radius = radius;
    b2AABB sweep;
    // The box holds the circle's whole path: from (0, 0) to (10, 5) with radius 1 it spans (-1,
    // -1) to (11, 6). On a slanted path it also takes in fixtures the circle never meets, which
    // the shape cast weeds out.
    sweep.lowerBound = ToB2(glm::min(from, to) - glm::vec2(radius));
    sweep.upperBound = ToB2(glm::max(from, to) + glm::vec2(radius));

    std::optional<RaycastHit> best;
    std::uint64_t bestId = 0;
    QueryFixtures(*world_, sweep, [&](b2Fixture* f) {
        Collider* c = ColliderOf(f);
        if (!Accepts(*c, layerMask, includeTriggers)) return;
        b2ShapeCastInput input;
        // The collider is proxy A and stays still while the circle, proxy B, moves; this is what
        // puts the reported point on the collider's surface.
        input.proxyA.Set(f->GetShape(), 0);
        input.proxyB.Set(&circle, 0);
        input.transformA = f->GetBody()->GetTransform();
        input.transformB.Set(ToB2(from), 0);
        input.translationB = ToB2(d * distance);
        b2ShapeCastOutput output;
        // False means no hit within the translation, so the candidate is dropped.
        if (!b2ShapeCast(&output, &input)) return;
        // Lambda is the fraction of the translation covered at contact, so this is how far the
        // circle's centre travelled, not the distance to the hit point.
        const float along = output.lambda * distance;
        if (!best || along < best->distance || (along == best->distance && c->physicsId_ < bestId)) {
            best = RaycastHit{
                c, {output.point.x, origin.y, output.point.y}, {output.normal.x, 0, output.normal.y}, along};
            bestId = c->physicsId_;
        }
    });
    return best;
}

}  // namespace kestrel
