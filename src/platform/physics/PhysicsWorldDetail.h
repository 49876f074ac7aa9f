#pragma once
// Box2D glue shared by PhysicsWorld's source files (step and sync, triggers, queries):
// fixture to collider, ground-plane conversions and fixture queries by box.
#include "platform/physics/Collider.h"

#include <box2d/box2d.h>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <utility>

namespace kestrel::physics_detail {

// Box2D's profiling timers are silenced (QuietBox2DTimer.cpp); always true.
bool QuietBox2DTimers();

// Boxes on the sweep list are compared with this much to spare: two shapes Box2D finds
// overlapping (closer than its tolerance) always have boxes that meet with it.
constexpr float kSweepSlack = 1e-3f;

inline Collider* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider*>(fixture->GetUserData().pointer);
}

inline b2Vec2 ToB2(glm::vec2 v) {
    return {v.x, v.y};
}

inline glm::vec2 ToGround(glm::vec3 v) {
    return {v.x, v.z};
}

// True only when the two shapes surely overlap (a point inside one lies well inside the other),
// so b2TestOverlap would say so too; false says nothing. Skips the distance search for shapes
// sunk deep into each other (a character in the safe zone, a target in a search box).
bool SurelyOverlap(const b2Shape& a, const b2Transform& xfA, const b2Shape& b, const b2Transform& xfB);

template <class Fn>
class QueryCallback : public b2QueryCallback {
public:
    explicit QueryCallback(Fn fn) : fn_(std::move(fn)) {}
    bool ReportFixture(b2Fixture* fixture) override {
        fn_(fixture);
        return true;
    }

private:
    Fn fn_;
};

template <class Fn>
void QueryFixtures(const b2World& world, const b2AABB& box, Fn fn) {
    QueryCallback<Fn> callback(std::move(fn));
    world.QueryAABB(&callback, box);
}

}  // namespace kestrel::physics_detail
