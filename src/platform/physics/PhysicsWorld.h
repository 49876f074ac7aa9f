#pragma once
// The physics of one World, on Box2D: the ground plane (world x, z) is Box2D's (x, y) and
// heights stay ours (see Rigidbody). Added to a World by the first collider or body that
// wakes in it (or by Of); it steps in the physics phase with the fixed step, after the
// components' FixedUpdate:
//   1. sync: bodies moved or turned by code are teleported, static colliders moved by code
//      follow, changed shapes, layers and trigger flags are rebuilt;
//   2. the Box2D step (8 velocity, 3 position iterations; sleeping is off);
//   3. write-back: each body's Transform gets its (x, z), heading and integrated height;
//   4. triggers: exits, then enters, then stays, each in the order the colliders were
//      first enabled (see Collider for who is told).
// Contacts need a dynamic body on one side (Box2D's rule): a kinematic body passes through
// scenery and other kinematic bodies. Triggers are found by this class itself and need a
// Rigidbody of either kind on one side, so a kinematic trigger (a bullet moved by code)
// meets static walls, and a static trigger (a door) meets a character.
//
// Queries see every enabled collider as of now: with autoSyncTransforms (the default) each
// query first picks up what code moved since the last step. That look is cheap when nothing
// changed: transforms carry edit stamps (Transform::ChainStamp), the chains of colliders and
// bodies are watched (Transform::Watch), and a query finding no edit of a watched transform, no
// changed collider or body and no layer write (World::layerEdits) since the last sync skips it. Heights are
// ignored: a query is a circle, rectangle or line on the ground; ray and sphere casts go along the ground
// projection of their direction and report the distance along the ground. Casts do not
// report colliders they start inside. Boxes carry a 0.01 skin in overlap tests (Box2D's
// polygon radius). Results are in a stable order and valid for the current frame only.
// Colliders being destroyed are gone for triggers and queries at once (their pairs exit at
// the next step).
//
// Same inputs give the same positions: everything runs in a fixed order on one build.
//
// Overlap queries and trigger pairs do not walk Box2D's tree: every fixture's box sits in one
// list kept sorted by its lowest x (refreshed after whatever moved fixtures), which a query
// scans and the trigger pass sweeps once per step. Both then test the shapes exactly, so the
// answers are those of the tree, in the same stable order.
//
// The implementation is split by concept: PhysicsWorld.cpp (registration, sync, the step),
// PhysicsWorldTriggers.cpp and PhysicsWorldQueries.cpp.
#include "platform/core/IWorldSystem.h"
#include "platform/physics/GroundShape.h"
#include "platform/physics/RaycastHit.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class b2Body;
class b2Fixture;
class b2Shape;
class b2World;

namespace kestrel {

class Collider;
class GameObject;
class Rigidbody;
class World;

class PhysicsWorld : public IWorldSystem {
public:
    static constexpr int AllLayers = -1;
    // Casts with an unbounded distance stop here.
    static constexpr float MaxCastDistance = 10000.0f;

    // This world's physics, added on first use.
    static PhysicsWorld& Of(World& world);

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void OnPhysicsStep(World& world, float dt) override;

    // Vertical gravity for bodies with useGravity.
    float gravityY = -9.81f;
    // Off: queries still see bodies moved by code and changed shape fields, but scenery
    // moved by code only after the next step.
    bool autoSyncTransforms = true;
    // Picks up what code changed since the last step (done before every step, and before
    // every query when autoSyncTransforms is on).
    void SyncTransforms();

    // The layer collision matrix: by default every layer collides with every layer.
    // Layers outside 0..31 are logged and ignored.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    bool LayersCollide(int layerA, int layerB) const;

    // Colliders touching a circle / rotated rectangle on the ground (rotation: its heading).
    std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, int layerMask = AllLayers,
                                         bool includeTriggers = true);
    std::vector<Collider*> OverlapBox(glm::vec3 center, glm::vec3 halfExtents,
                                      glm::quat rotation = glm::quat(1, 0, 0, 0), int layerMask = AllLayers,
                                      bool includeTriggers = true);
    // The closest collider along the ray; nothing for a vertical or zero direction.
    std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction,
                                      float maxDistance = MaxCastDistance, int layerMask = AllLayers,
                                      bool includeTriggers = true);
    // Every collider along the ray once, nearest first.
    std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                       float maxDistance = MaxCastDistance, int layerMask = AllLayers,
                                       bool includeTriggers = true);
    // The first collider a circle of `radius` meets moving from origin along direction;
    // the point is on that collider's surface.
    std::optional<RaycastHit> SphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                         float maxDistance = MaxCastDistance, int layerMask = AllLayers,
                                         bool includeTriggers = true);

    // Introspection (tests, tools).
    std::size_t colliderCount() const { return colliders_.size(); }
    std::size_t rigidbodyCount() const { return bodies_.size(); }
    std::size_t triggerPairCount() const { return pairs_.size(); }
    b2World& box2d() { return *world_; }

private:
    friend class Collider;
    friend class Rigidbody;
    class ContactFilter;

    struct TriggerPair {
        std::uint64_t a, b;  // collider ids, a < b
        Collider* ca;
        Collider* cb;
        bool enteredA;  // each side is told of the exit only if it was told of the enter
        bool enteredB;
    };
    enum class TriggerEvent { Enter, Stay, Exit };

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    // Deleted without OnDisable (a World giving up on objects that keep creating others):
    // drop it without telling anyone.
    void Forget(Collider& collider);
    void Forget(Rigidbody& body);

    void Sync(bool everything);
    // Nothing a sync would act on has changed since the last full one.
    bool SyncedUpToDate() const;
    void SyncBody(Rigidbody& body);
    void SyncCollider(Collider& collider, bool everything, bool rehome);
    void Reshape(Collider& collider);
    void DestroyFixtures(Collider& collider);
    void Build(Collider& collider, Rigidbody* owner, const std::vector<GroundShape>& localShapes);
    void ApplyMass(Rigidbody& body);
    void Refilter();
    void SyncForQuery();
    void WriteBack(float dt);
    void UpdateTriggers();
    std::vector<TriggerPair> FindTriggerPairs();
    TriggerPair* FindPair(std::uint64_t a, std::uint64_t b);
    void Deliver(TriggerEvent event, Collider& self, Collider& other);
    void DeliverExit(const TriggerPair& pair);
    bool Accepts(const Collider& collider, int layerMask, bool includeTriggers) const;
    std::vector<Collider*> Overlap(const b2Shape& shape, int layerMask, bool includeTriggers);
    // The sweep list, brought up to date with the fixtures.
    void RefreshSweep();
    static Rigidbody* FindOwner(const Collider& collider);

    World* host_ = nullptr;  // the World this belongs to, once known (Of, a step or a registration)
    std::unique_ptr<b2World> world_;
    std::unique_ptr<ContactFilter> filter_;
    std::array<std::uint32_t, 32> collides_;
    std::vector<Collider*> colliders_;  // in registration order
    std::vector<Rigidbody*> bodies_;    // in registration order
    std::vector<TriggerPair> pairs_;    // sorted by (a, b)
    std::uint64_t nextColliderId_ = 1;
    std::uint64_t syncedEdits_ = 0;   // host_->transformEdits() at the last full sync
    std::uint64_t syncedLayers_ = 0;  // host_->layerEdits() at the last full sync
    // Something other than a transform changed since the last full sync (a collider came,
    // went or changed, a body's mass or owner, or a collider has no fixtures to compare).
    bool pending_ = true;
    std::uint64_t nextBodyId_ = 1;
    bool rehome_ = false;  // a body came or went: colliders may change owner
    std::vector<GroundShape> scratch_;

    // One fixture's box (its Box2D proxy box, which holds the shape) on the sweep list.
    struct SweepEntry {
        float minX, maxX, minY, maxY;
        Collider* collider;
        b2Fixture* fixture;
    };
    std::vector<SweepEntry> sweep_;  // by minX
    bool sweepMoved_ = true;         // some fixture may have moved: refresh the boxes
    bool sweepChanged_ = true;       // rebuild the list from the colliders
    // Fixtures destroyed and created since the last refresh, which patches the list with them
    // (the safe zone's circle is rebuilt at every step).
    std::vector<b2Fixture*> sweepGone_;
    std::vector<SweepEntry> sweepAdded_;
    bool carriedStale_ = true;  // the list's order changed: recompute nextCarried_
    // For each layer, the colliders built on it: a query for a few layers looks only at their
    // fixtures, with the boxes Box2D keeps (valid while every collider's built layer is its
    // object's layer, which a full sync ensures).
    std::array<std::vector<Collider*>, 32> byLayer_;
    bool layersStale_ = true;  // colliders came or went or a built layer changed: rebuild byLayer_
    void IndexLayers();
    // For each position on sweep_, the first position at or after it that belongs to a
    // Rigidbody (sweep_.size() if none): scenery skips scenery in the trigger pass.
    std::vector<std::uint32_t> nextCarried_;
    // Bumped whenever pairs_ loses pairs outside UpdateTriggers (a collider leaving): while it
    // is unchanged, a pair's position in pairs_ still holds.
    std::uint64_t pairEdits_ = 0;
};

}  // namespace kestrel
