/*
 * Mirrors colliders and rigid bodies into a Box2D world on the ground plane and copies the
 * simulated result back to the Transforms. Registration mostly sets flags; Sync then teleports
 * edited bodies, rebuilds or moves collider fixtures, and reapplies masses, in that order. A
 * physics step runs Sync, the Box2D step, WriteBack and the trigger update, while queries sync
 * through SyncForQuery. Box2D holds x, z and the heading; the height is integrated here. Changes
 * to fixtures and positions are also noted in the sweep lists and flags.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldDetail.h"
#include "platform/physics/Rigidbody.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <utility>

// Step and sync: registration of colliders and bodies, what code changed since the last
// step, the Box2D step and the write-back to the Transforms; the layer matrix.
namespace kestrel {
namespace {

using physics_detail::ColliderOf;
using physics_detail::ToB2;

// Shapes recomputed from Transforms differ by rounding; smaller changes keep the fixtures.
constexpr float kShapeTolerance = 1e-4f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

}  // namespace

// Applies the layer matrix to the pairs Box2D considers. It reads the live GameObject layers, so a
// changed layer takes effect on existing contacts once the fixtures are refiltered.
class PhysicsWorld::ContactFilter : public b2ContactFilter {
public:
    explicit ContactFilter(const PhysicsWorld& physics) : physics_(physics) {}

    // Triggers are found by PhysicsWorld itself, so Box2D never makes contacts for them.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        if (a->IsSensor() || b->IsSensor()) return false;
        return physics_.LayersCollide(ColliderOf(a)->gameObject().layer, ColliderOf(b)->gameObject().layer);
    }

private:
    const PhysicsWorld& physics_;
};

PhysicsWorld& PhysicsWorld::Of(World& world) {
    if (PhysicsWorld* physics = world.GetSystem<PhysicsWorld>()) {
        physics->host_ = &world;
        return *physics;
    }
    PhysicsWorld& physics = world.AddSystem<PhysicsWorld>();
    physics.host_ = &world;
    return physics;
}

PhysicsWorld::PhysicsWorld() : world_(std::make_unique<b2World>(b2Vec2(0, 0))) {
    filter_ = std::make_unique<ContactFilter>(*this);
    // Box2D keeps the raw pointer, so filter_ has to stay alive while world_ uses it.
    world_->SetContactFilter(filter_.get());
    // Sleeping bodies would miss static colliders teleported into them.
    world_->SetAllowSleeping(false);
    static_cast<void>(physics_detail::QuietBox2DTimers());
    // One row of bits per layer, all set: every layer starts out colliding with every layer,
    // itself included.
    collides_.fill(0xFFFFFFFFu);
}

PhysicsWorld::~PhysicsWorld() {
    // The World destroys its objects before its systems, so normally nothing is left; whatever
    // is must not reach a dead world.
    for (Collider* c : colliders_) {
        c->physics_ = nullptr;
        c->fixtures_.clear();
        c->staticBody_ = nullptr;
        c->owner_ = nullptr;
    }
    for (Rigidbody* r : bodies_) {
        r->physics_ = nullptr;
        r->body_ = nullptr;
    }
}

// Unlike Unregister, this drops the collider's trigger pairs without delivering exits. ~Collider
// calls it when the derived part is already gone, so nothing here may call the collider's shape
// methods.
void PhysicsWorld::Forget(Collider& collider) {
    DestroyFixtures(collider);
    if (collider.staticBody_) world_->DestroyBody(collider.staticBody_);
    collider.staticBody_ = nullptr;
    collider.physics_ = nullptr;
    collider.transform().Watch(-1);
    std::erase(colliders_, &collider);
    layersStale_ = true;
    std::erase_if(pairs_, [&](const TriggerPair& p) { return p.ca == &collider || p.cb == &collider; });
    ++pairEdits_;
    pending_ = true;
}

void PhysicsWorld::Forget(Rigidbody& rb) {
    // The body takes its fixtures with it, bypassing DestroyFixtures, so neither sweep list
    // records them; this flag marks the change instead.
    sweepChanged_ = true;
    for (Collider* c : colliders_) {
        if (c->owner_ != &rb) continue;
        c->fixtures_.clear();  // destroyed with the body
        c->owner_ = nullptr;
        c->dirty_ = true;
    }
    world_->DestroyBody(rb.body_);
    rb.body_ = nullptr;
    rb.physics_ = nullptr;
    rb.transform().Watch(-1);
    std::erase(bodies_, &rb);
    rehome_ = true;
    pending_ = true;
}

// ---- registration ----

void PhysicsWorld::Register(Collider& collider) {
    // A second Watch(+1) or list entry would not be undone by one Unregister.
    if (collider.physics_) return;
    collider.physics_ = this;
    if (collider.physicsId_ == 0) collider.physicsId_ = nextColliderId_++;
    collider.dirty_ = true;
    collider.transform().Watch(+1);
    colliders_.push_back(&collider);
    layersStale_ = true;
    if (!host_) host_ = &collider.world();
    pending_ = true;
}

void PhysicsWorld::Unregister(Collider& collider) {
    if (collider.physics_ != this) return;
    DestroyFixtures(collider);
    if (collider.staticBody_) {
        world_->DestroyBody(collider.staticBody_);
        collider.staticBody_ = nullptr;
    }
    collider.physics_ = nullptr;
    collider.owner_ = nullptr;
    collider.builtShapes_.clear();
    collider.transform().Watch(-1);
    std::erase(colliders_, &collider);
    layersStale_ = true;
    pending_ = true;

    // End its trigger contacts now: the pairs go first so callbacks see the settled state.
    std::vector<TriggerPair> ended;
    std::erase_if(pairs_, [&](const TriggerPair& p) {
        if (p.ca != &collider && p.cb != &collider) return false;
        ended.push_back(p);
        return true;
    });
    ++pairEdits_;
    // ended is a separate copy, so a callback may register, unregister or otherwise change pairs_
    // during this loop.
    for (const TriggerPair& p : ended) DeliverExit(p);
}

void PhysicsWorld::Register(Rigidbody& rb) {
    if (rb.physics_) return;
    rb.physics_ = this;
    if (rb.physicsId_ == 0) rb.physicsId_ = nextBodyId_++;
    const GroundPose pose = GroundPose::Of(rb.transform());
    b2BodyDef def;
    def.type = rb.isKinematic_ ? b2_kinematicBody : b2_dynamicBody;
    def.position = ToB2(pose.position);
    def.angle = pose.angle;
    // Box2D's y is world z, so the vertical speed stays behind in velocity_.y. The turn rate
    // changes sign because the ground angle is minus the yaw.
    def.linearVelocity = {rb.velocity_.x, rb.velocity_.z};
    def.angularVelocity = -rb.angularVelocity_;
    def.linearDamping = rb.linearDamping_;
    def.angularDamping = rb.angularDamping_;
    def.fixedRotation = rb.freezeRotation();
    def.bullet = rb.isBullet_;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb);
    rb.body_ = world_->CreateBody(&def);
    // Baselines for later comparison: SyncBody looks for edits by code against syncedPose_,
    // WriteBack for movement by the step against the lastBody values.
    rb.syncedPose_ = pose;
    rb.syncedStamp_ = rb.transform().ChainStamp();
    rb.lastBodyPosition_ = pose.position;
    rb.lastBodyAngle_ = pose.angle;
    rb.massDirty_ = true;
    rb.transform().Watch(+1);
    bodies_.push_back(&rb);
    rehome_ = true;
    pending_ = true;
    if (!host_) host_ = &rb.world();
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    if (rb.physics_ != this) return;
    for (Collider* c : colliders_) {
        if (c->owner_ != &rb) continue;
        // Goes before DestroyBody, because DestroyFixtures asks each fixture for its body.
        DestroyFixtures(*c);
        c->owner_ = nullptr;
        c->dirty_ = true;
    }
    world_->DestroyBody(rb.body_);
    // FindOwner skips a Rigidbody with a null body_, so the colliders pass to the next body up the
    // hierarchy, or become scenery, at the coming sync.
    rb.body_ = nullptr;
    rb.physics_ = nullptr;
    rb.velocity_ = glm::vec3(0.0f);
    rb.angularVelocity_ = 0;
    rb.verticalAcceleration_ = 0;
    rb.transform().Watch(-1);
    std::erase(bodies_, &rb);
    rehome_ = true;
    pending_ = true;
}

// Walks from the collider's own object towards the root and returns the first Rigidbody that has a
// Box2D body, so an unregistered one in between is passed over. Null means static scenery.
Rigidbody* PhysicsWorld::FindOwner(const Collider& collider) {
    for (const Transform* t = &collider.transform(); t; t = t->parent()) {
        const GameObject& object = t->gameObject();
        for (std::size_t i = 0; i < object.componentCount(); ++i) {
            auto* rb = detail::ComponentCast<Rigidbody>(&object.GetComponentAt(i));
            if (rb && rb->body_) return rb;
        }
    }
    return nullptr;
}

// ---- sync ----

void PhysicsWorld::SyncTransforms() {
    Sync(true);
}

// With autoSyncTransforms off, the sync still covers bodies, dirty colliders and changed
// ownership, but leaves other moved colliders until the next full sync.
void PhysicsWorld::SyncForQuery() {
    if (autoSyncTransforms && SyncedUpToDate()) return;
    Sync(autoSyncTransforms);
}

bool PhysicsWorld::SyncedUpToDate() const {
    // Edits of transforms that carry no collider or body, nor any below them, change nothing here.
    if (!host_ || pending_ || rehome_ || host_->watchedEdits() > syncedEdits_) return false;
    return host_->layerEdits() == syncedLayers_;
}

// Masses depend on the finished fixtures, so they come last. A partial sync leaves the edit
// counters and pending_ alone, so a later full one still does its work.
void PhysicsWorld::Sync(bool everything) {
    // Bodies always: colliders riding on them are built in their frame.
    for (Rigidbody* rb : bodies_) SyncBody(*rb);
    const bool rehome = rehome_;
    rehome_ = false;
    const std::uint64_t edits = host_ ? host_->transformEdits() : 0;
    const std::uint64_t layers = host_ ? host_->layerEdits() : 0;
    bool fixtureless = false;
    for (Collider* c : colliders_) {
        SyncCollider(*c, everything, rehome);
        fixtureless = fixtureless || c->fixtures_.empty();
    }
    for (Rigidbody* rb : bodies_) {
        if (rb->massDirty_) ApplyMass(*rb);
    }
    if (everything) {
        // Only a full look has seen every chain. Edits made by the sync itself (none today)
        // would be seen by the next one.
        syncedEdits_ = edits;
        syncedLayers_ = layers;
        pending_ = fixtureless;  // such a collider is rebuilt at every sync
    }
}

void PhysicsWorld::SyncBody(Rigidbody& rb) {
    const std::uint64_t stamp = rb.transform().ChainStamp();
    if (stamp == rb.syncedStamp_) return;  // nothing on its chain edited: the same pose
    rb.syncedStamp_ = stamp;
    const GroundPose pose = GroundPose::Of(rb.transform());
    // Raising an object or scaling it edits the chain but leaves x, z and heading alone; without
    // this test it would count as a teleport.
    if (pose == rb.syncedPose_) return;
    // Moved or turned by code: teleport, keeping the velocity.
    rb.body_->SetTransform(ToB2(pose.position), pose.angle);
    sweepMoved_ = true;
    rb.syncedPose_ = pose;
    rb.lastBodyPosition_ = pose.position;
    rb.lastBodyAngle_ = pose.angle;
}

void PhysicsWorld::SyncCollider(Collider& c, bool everything, bool rehome) {
    if (!everything && !c.dirty_ && !rehome) return;
    // ChainMoved comes last because it may walk the whole chain. Colliders without fixtures are
    // retried at each sync that gets this far.
    if (c.dirty_ || rehome || c.builtTrigger_ != c.isTrigger_ || c.fixtures_.empty() || c.ChainMoved()) {
        Reshape(c);
        c.RecordChain();
    }
    if (c.builtLayer_ != c.gameObject().layer) {
        c.builtLayer_ = c.gameObject().layer;
        layersStale_ = true;
        for (b2Fixture* f : c.fixtures_) f->Refilter();
    }
}

// Recomputes the shapes and picks the cheapest update: nothing, a teleport of the static body, or
// a rebuild. Keeping the fixtures matters because destroying them also ends their Box2D contacts.
void PhysicsWorld::Reshape(Collider& c) {
    Rigidbody* owner = FindOwner(c);
    scratch_.clear();
    c.ComputeShapes(scratch_);

    // The frame the fixtures live in: the carrying body's, or the collider's own static body's.
    b2Transform frame;
    GroundPose staticPose;
    if (owner) {
        frame = owner->body_->GetTransform();
    } else {
        staticPose = GroundPose::Of(c.transform());
        frame.Set(ToB2(staticPose.position), staticPose.angle);
    }
    for (GroundShape& s : scratch_) {
        // World to body frame: a shape at (12, 3) on an unturned body at (10, 0) becomes (2, 3). A
        // collider that rides along with its body gets the same numbers after a move, up to
        // rounding.
        const b2Vec2 local = b2MulT(frame, ToB2(s.center));
        s.center = {local.x, local.y};
        s.angle -= frame.q.GetAngle();
    }

    bool same = !c.dirty_ && owner == c.owner_ && c.builtTrigger_ == c.isTrigger_ &&
                scratch_.size() == c.builtShapes_.size() && !c.fixtures_.empty();
    // The comparison is with the shapes last built, so small drifts add up until they pass the
    // tolerance and cause a rebuild.
    for (std::size_t i = 0; same && i < scratch_.size(); ++i) {
        same = scratch_[i].NearlyEquals(c.builtShapes_[i], kShapeTolerance);
    }
    if (!same) {
        if (!owner) c.staticPose_ = staticPose;
        Build(c, owner, scratch_);
        return;
    }
    if (!owner && !(staticPose == c.staticPose_)) {
        // Scenery moved by code: teleport its body.
        c.staticBody_->SetTransform(ToB2(staticPose.position), staticPose.angle);
        sweepMoved_ = true;
        c.staticPose_ = staticPose;
    }
}

void PhysicsWorld::DestroyFixtures(Collider& c) {
    for (b2Fixture* f : c.fixtures_) {
        // Box2D may give a later fixture the same address: a fixture not yet on the list
        // leaves only the pending additions.
        auto added = std::find_if(sweepAdded_.begin(), sweepAdded_.end(),
                                  [f](const SweepEntry& e) { return e.fixture == f; });
        if (added != sweepAdded_.end()) {
            sweepAdded_.erase(added);
        } else {
            sweepGone_.push_back(f);
        }
        f->GetBody()->DestroyFixture(f);
    }
    if (!c.fixtures_.empty() && c.owner_) c.owner_->massDirty_ = true;
    c.fixtures_.clear();
}

void PhysicsWorld::Build(Collider& c, Rigidbody* owner, const std::vector<GroundShape>& localShapes) {
    // Runs while owner_ still names the former body, so that one gets its mass recomputed as well.
    DestroyFixtures(c);
    b2Body* body;
    if (owner) {
        if (c.staticBody_) {
            world_->DestroyBody(c.staticBody_);
            c.staticBody_ = nullptr;
        }
        body = owner->body_;
        owner->massDirty_ = true;
    } else {
        if (!c.staticBody_) {
            b2BodyDef def;
            def.type = b2_staticBody;
            c.staticBody_ = world_->CreateBody(&def);
        }
        c.staticBody_->SetTransform(ToB2(c.staticPose_.position), c.staticPose_.angle);
        body = c.staticBody_;
    }
    c.owner_ = owner;
    for (const GroundShape& s : localShapes) {
        b2FixtureDef def;
        // CreateFixture clones the shape, so these locals may go out of scope.
        b2CircleShape circle;
        b2PolygonShape box;
        if (s.kind == GroundShape::Kind::Circle) {
            circle.m_p = ToB2(s.center);
            circle.m_radius = s.radius;
            def.shape = &circle;
        } else {
            box.SetAsBox(s.halfExtents.x, s.halfExtents.y, ToB2(s.center), s.angle);
            def.shape = &box;
        }
        def.isSensor = c.isTrigger_;
        // Density 1 makes mass follow area until ApplyMass rescales it; triggers weigh nothing.
        def.density = c.isTrigger_ ? 0.0f : 1.0f;
        def.friction = c.friction_;
        def.restitution = c.bounciness_;
        // Impacts slower than this don't bounce, which lets bouncy bodies come to rest.
        def.restitutionThreshold = 0.5f;
        def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
        c.fixtures_.push_back(body->CreateFixture(&def));
        sweepAdded_.push_back({0, 0, 0, 0, &c, c.fixtures_.back()});
    }
    c.builtShapes_ = localShapes;
    c.builtTrigger_ = c.isTrigger_;
    if (c.builtLayer_ != c.gameObject().layer) layersStale_ = true;
    c.builtLayer_ = c.gameObject().layer;
    c.dirty_ = false;
}

// ResetMassData derives mass, centre and inertia from the fixtures, then mass and inertia are
// scaled to the wanted mass. A 2 by 3 box comes out at 6; with mass_ 12 the scale is 2 and the
// inertia doubles, while the centre of mass stays.
void PhysicsWorld::ApplyMass(Rigidbody& rb) {
    rb.massDirty_ = false;
    if (!rb.body_ || rb.body_->GetType() != b2_dynamicBody) return;
    rb.body_->ResetMassData();
    b2MassData data;
    rb.body_->GetMassData(&data);
    // Box2D gives a shapeless body a mass of 1 and no inertia.
    const float scale = data.mass > 0 ? rb.mass_ / data.mass : 1.0f;
    data.I *= scale;
    data.mass = rb.mass_;
    rb.body_->SetMassData(&data);
}

void PhysicsWorld::Refilter() {
    for (Collider* c : colliders_) {
        for (b2Fixture* f : c->fixtures_) f->Refilter();
    }
}

// ---- layers ----

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) {
        Log::Error("IgnoreLayerCollision: layers must be 0..31, not {0} and {1}", layerA, layerB);
        return;
    }
    // Both rows change so the matrix stays symmetric: for layers 3 and 5, row 3 loses or gains bit
    // value 32 and row 5 loses or gains 8.
    const std::uint32_t bitA = 1u << layerA, bitB = 1u << layerB;
    if (ignore) {
        collides_[layerA] &= ~bitB;
        collides_[layerB] &= ~bitA;
    } else {
        collides_[layerA] |= bitB;
        collides_[layerB] |= bitA;
    }
    Refilter();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    return !LayersCollide(layerA, layerB);
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    // An object layer outside the matrix collides with everything, and the shift below stays in
    // range.
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return true;
    return (collides_[layerA] & (1u << layerB)) != 0;
}

// ---- the step ----

void PhysicsWorld::OnPhysicsStep(World& world, float dt) {
    host_ = &world;
    // Written this way round to turn away NaN as well as zero and negative steps.
    if (!(dt > 0)) return;
    Sync(true);
    for (Rigidbody* rb : bodies_) {
        const b2Vec2 p = rb->body_->GetPosition();
        // Read after Sync, so a frozen axis holds the place where code last put it, not an older
        // one.
        rb->preStepPosition_ = {p.x, p.y};
    }
    world_->Step(dt, kVelocityIterations, kPositionIterations);
    sweepMoved_ = true;
    WriteBack(dt);
    UpdateTriggers();
}

void PhysicsWorld::WriteBack(float dt) {
    for (Rigidbody* rb : bodies_) {
        b2Body* body = rb->body_;
        b2Vec2 p = body->GetPosition();
        const float angle = body->GetAngle();
        const int frozen = rb->constraints_;
        // Box2D has no freeze for a single axis, so the step's movement along it is undone here.
        // The body's y is world z.
        if (frozen & (RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ)) {
            b2Vec2 v = body->GetLinearVelocity();
            if (frozen & RigidbodyConstraints::FreezePositionX) {
                p.x = rb->preStepPosition_.x;
                v.x = 0;
            }
            if (frozen & RigidbodyConstraints::FreezePositionZ) {
                p.y = rb->preStepPosition_.y;
                v.y = 0;
            }
            body->SetTransform(p, angle);
            body->SetLinearVelocity(v);
        }

        // The height: semi-implicit Euler with the same damping Box2D applies to (x, z).
        float& vy = rb->velocity_.y;
        if ((frozen & RigidbodyConstraints::FreezePositionY) || !body->IsAwake()) {
            vy = 0;
        } else if (body->GetType() == b2_dynamicBody) {
            // Speed first, then position with the new speed: from rest, -10 over dt 0.02 with
            // damping 0.5 gives -0.2 / 1.01, about -0.198, and the height falls by about 0.004.
            vy += ((rb->useGravity_ ? gravityY : 0.0f) + rb->verticalAcceleration_) * dt;
            vy *= 1.0f / (1.0f + dt * rb->linearDamping_);
        }
        rb->verticalAcceleration_ = 0;

        const glm::vec2 now(p.x, p.y);
        // Leaving the Transform untouched keeps its stamp, so the next sync has nothing to redo
        // for this body.
        if (now == rb->lastBodyPosition_ && angle == rb->lastBodyAngle_ && vy == 0) continue;
        Transform& t = rb->transform();
        const glm::vec3 current = t.position();
        t.SetPosition({p.x, current.y + vy * dt, p.y});
        // Turns by the change in angle about the world's up axis, which keeps tilts that the
        // ground plane can't hold: a body turned by +0.1 gives a yaw of -0.1.
        if (!rb->freezeRotation() && angle != rb->lastBodyAngle_) {
            t.SetRotation(glm::angleAxis(-(angle - rb->lastBodyAngle_), glm::vec3(0, 1, 0)) * t.rotation());
        }
        rb->lastBodyPosition_ = now;
        rb->lastBodyAngle_ = angle;
        // Read back from the Transform, so rounding on the way through a parent isn't taken for an
        // edit by code and the body isn't teleported at the next sync.
        rb->syncedPose_ = GroundPose::Of(t);
        rb->syncedStamp_ = t.ChainStamp();
    }
}

}  // namespace kestrel
