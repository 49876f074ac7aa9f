#pragma once
// Base of the shapes that take part in physics: BoxCollider, SphereCollider, CapsuleCollider.
//
// Everything happens on the ground plane (world x, z); heights are ignored by collisions,
// triggers and queries. A collider belongs to the nearest enabled Rigidbody on its object or
// an ancestor (a compound body); without one it is static scenery. It takes part while it
// is enabled and its object is active; disabling it, deactivating its object or destroying
// it ends its trigger contacts at once (OnTriggerExit on the other side).
//
// Triggers (isTrigger) are not solid. Each physics step, a trigger overlapping another
// collider (solid or trigger) reports to every component of both objects: OnTriggerEnter
// on the first step, OnTriggerStay on each later step, OnTriggerExit once they part. Pairs
// report only when at least one side has a Rigidbody (dynamic or kinematic): static scenery
// never triggers static scenery. Colliders of one Rigidbody never trigger each other, and
// the layer collision matrix (PhysicsWorld) applies to triggers as it does to contacts.
// Only the two colliders' own objects are told (not the body's object when a collider sits
// on a child). Components being destroyed are not called; disabled components are.
//
// Shape fields may be changed at any time, and so may the Transform (position, rotation,
// scale): the physics world picks changes up at its next step or query.
#include "platform/core/Component.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/GroundPose.h"
#include "platform/physics/GroundShape.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

class b2Body;
class b2Fixture;

namespace kestrel {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);

    // The shape's centre in the object's local space.
    glm::vec3 center() const { return center_; }
    void SetCenter(glm::vec3 center);

    // Contact material: friction mixes as sqrt(a * b), bounciness as max(a, b).
    float friction() const { return friction_; }
    void SetFriction(float friction);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);

    // The Rigidbody that carries this collider, or null for static scenery.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape; its height comes from the shape's vertical size.
    ColliderBounds bounds() const;
    bool CompareTag(std::string_view tag) const;

    // The shape on the ground plane, in world coordinates, as of the Transform now.
    virtual void ComputeShapes(std::vector<GroundShape>& out) const = 0;
    // Half the shape's height in world units (for bounds only).
    virtual float HalfHeight() const = 0;

    // Subclasses that override these must call them.
    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider() = default;
    explicit Collider(glm::vec3 center) : center_(center) {}
    // A shape field changed: rebuild before the next step or query.
    void MarkDirty();

private:
    friend class PhysicsWorld;

    glm::vec3 center_{0.0f};
    bool isTrigger_ = false;
    float friction_ = 0;
    float bounciness_ = 0;

    // Owned by the PhysicsWorld while registered.
    PhysicsWorld* physics_ = nullptr;
    std::uint64_t physicsId_ = 0;  // pair keys and deterministic order
    Rigidbody* owner_ = nullptr;   // body carrying the fixtures; null: staticBody_
    b2Body* staticBody_ = nullptr;
    GroundPose staticPose_;
    std::vector<b2Fixture*> fixtures_;
    std::vector<GroundShape> builtShapes_;  // in the carrying body's frame
    bool builtTrigger_ = false;
    int builtLayer_ = 0;
    bool dirty_ = true;

    // The local transforms from this object up to the root when last built: while they are
    // unchanged the shape is, and syncing skips the world-space maths.
    struct Link {
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    std::vector<Link> chain_;
    std::uint64_t chainStamp_ = 0;  // Transform::ChainStamp when chain_ was last found current
    bool ChainUnchanged() const;
    // ChainUnchanged, answered from the edit stamps while nothing on the chain was edited.
    bool ChainMoved();
    void RecordChain();
};

}  // namespace kestrel
