/*
 * Keeps the shape settings and the change tracking that colliders share. Setters and enabling
 * leave flags for the PhysicsWorld, which rebuilds fixtures at its next sync; there it asks
 * ChainMoved whether the object or an ancestor was edited, and calls RecordChain after reshaping.
 * bounds() computes its box from the Transform at the time of the call and doesn't wait for a
 * sync.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

Collider::~Collider() {
    // Null once Unregister has run; otherwise the world still lists this pointer and must drop it.
    if (physics_) physics_->Forget(*this);
}

void Collider::MarkDirty() {
    dirty_ = true;
    if (physics_) physics_->pending_ = true;
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    MarkDirty();
}

void Collider::SetCenter(glm::vec3 center) {
    center_ = center;
    MarkDirty();
}

void Collider::SetFriction(float friction) {
    friction_ = std::max(0.0f, friction);
    MarkDirty();
}

void Collider::SetBounciness(float bounciness) {
    bounciness_ = std::clamp(bounciness, 0.0f, 1.0f);
    MarkDirty();
}

Rigidbody* Collider::attachedRigidbody() const {
    return PhysicsWorld::FindOwner(*this);
}

ColliderBounds Collider::bounds() const {
    std::vector<GroundShape> shapes;
    ComputeShapes(shapes);
    glm::vec2 lo(0.0f), hi(0.0f);
    bool first = true;
    for (const GroundShape& s : shapes) {
        glm::vec2 e;
        if (s.kind == GroundShape::Kind::Circle) {
            e = glm::vec2(s.radius);
        } else {
            const float c = std::abs(std::cos(s.angle)), n = std::abs(std::sin(s.angle));
            // Extents of a turned rectangle: half sizes (2, 1) at a quarter turn become (1, 2).
            e = glm::vec2(s.halfExtents.x * c + s.halfExtents.y * n,
                          s.halfExtents.x * n + s.halfExtents.y * c);
        }
        const glm::vec2 a = s.center - e, b = s.center + e;
        lo = first ? a : glm::min(lo, a);
        hi = first ? b : glm::max(hi, b);
        first = false;
    }
    ColliderBounds b;
    b.center = glm::vec3((lo.x + hi.x) / 2, transform().TransformPoint(center_).y, (lo.y + hi.y) / 2);
    b.extents = glm::vec3((hi.x - lo.x) / 2, HalfHeight(), (hi.y - lo.y) / 2);
    return b;
}

bool Collider::CompareTag(std::string_view tag) const {
    return gameObject().CompareTag(tag);
}

// Also false when the depth differs, as after reparenting to a deeper or shallower place.
bool Collider::ChainUnchanged() const {
    std::size_t i = 0;
    for (const Transform* t = &transform(); t; t = t->parent(), ++i) {
        if (i == chain_.size()) return false;
        const Link& link = chain_[i];
        if (link.position != t->localPosition() || link.rotation != t->localRotation() ||
            link.scale != t->localScale())
            return false;
    }
    return i == chain_.size();
}

// Compares the cheap stamp first and walks the chain when it differs. If the values turn out
// equal, the new stamp is kept so the next call is quick again.
bool Collider::ChainMoved() {
    const std::uint64_t stamp = transform().ChainStamp();
    if (stamp == chainStamp_) return false;
    if (!ChainUnchanged()) return true;
    chainStamp_ = stamp;  // edited back to the same values
    return false;
}

void Collider::RecordChain() {
    chainStamp_ = transform().ChainStamp();
    chain_.clear();
    for (const Transform* t = &transform(); t; t = t->parent()) {
        chain_.push_back({t->localPosition(), t->localRotation(), t->localScale()});
    }
}

void Collider::OnEnable() {
    PhysicsWorld::Of(world()).Register(*this);
}

void Collider::OnDisable() {
    if (physics_) physics_->Unregister(*this);
}

}  // namespace kestrel
