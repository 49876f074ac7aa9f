/*
 * Drives the frame loop and the life cycle of objects and components. Creation appends to the
 * lists, activation leads from RefreshHierarchy through RefreshActivation into the start queue,
 * and StartPass empties that queue before the update phases. Destroy only marks and queues;
 * RunDestruction later runs the callbacks, unlinks and deletes. The phase lists and queues hold
 * raw pointers to what objects_ owns, so nothing may be deleted before it is taken out of them.
 * Callbacks can re-enter almost all of this, which is why flags are set before calls and lists are
 * walked by index or moved out first.
 */
#include "platform/core/World.h"

#include "platform/base/Log.h"
#include "platform/core/Guarded.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace kestrel {
namespace {

// Timers compare against accumulated float frame times; this slack keeps a wait of exactly
// n frames from slipping to n + 1 through rounding.
constexpr double kTimeSlack = 1e-5;

using detail::Guarded;

}  // namespace

World::World() : routines_(*this), scenes_(*this), pools_(*this) {}

World::~World() {
    // Objects go first, so their OnDisable and OnDestroy can still reach systems and services.
    // Both of those are then popped from the back, the last added going first.
    DestroyAll();
    while (!systems_.empty()) systems_.pop_back();
    systemIndex_.clear();
    systemCache_.Clear();
    while (!services_.empty()) services_.pop_back();
    serviceIndex_.clear();
    serviceCache_.Clear();
}

GameObject& World::CreateObject(std::string name) {
    return CreateObjectIn(scenes_.activeScene(), std::move(name));
}

GameObject& World::CreateObjectIn(Scene& scene, std::string name) {
    objects_.push_back(
        std::unique_ptr<GameObject>(new GameObject(*this, scene, std::move(name), nextObjectId_++)));
    // The reference survives growth of objects_, since the vector holds pointers and the object
    // itself does not move.
    return *objects_.back();
}

// A component may sit in several phase lists at once, or in none but components_. Each list filled
// here must also be purged in RunDestruction and cleared in DestroyAll, or it keeps dangling
// pointers.
void World::Register(Component& component) {
    components_.push_back(&component);
    if (component.phases_ & detail::kFixedUpdate) fixedUpdates_.push_back(&component);
    if (component.phases_ & detail::kUpdate) updates_.push_back(&component);
    if (component.phases_ & detail::kLateUpdate) lateUpdates_.push_back(&component);
}

// Brings one component's callbacks in line with its flags and can be called repeatedly. Awake
// comes once, when the object is first active, even if the component itself is disabled. OnEnable
// and OnDisable then alternate through enableCalled_.
void World::RefreshActivation(Component& c) {
    if (c.doomed_) return;
    GameObject& object = *c.gameObject_;
    if (!c.awoken_) {
        if (!object.activeInHierarchy_) return;
        // Set before the call, so a nested refresh from inside Awake does not run Awake again.
        c.awoken_ = true;
        Guarded([&] { c.Awake(); });
        if (c.doomed_) return;
    }
    // Worked out after Awake, which may have disabled the component or deactivated its object.
    bool wanted = object.activeInHierarchy_ && c.enabled_;
    if (wanted && !c.enableCalled_) {
        c.enableCalled_ = true;
        Guarded([&] { c.OnEnable(); });
        // Disabling and enabling again before the next start pass leaves a single queue entry, and
        // a component that has started is not queued again.
        if (!c.started_ && !c.queuedForStart_) {
            c.queuedForStart_ = true;
            startQueue_.push_back(&c);
        }
    } else if (!wanted && c.enableCalled_) {
        c.enableCalled_ = false;
        Guarded([&] { c.OnDisable(); });
    }
}

void World::RefreshHierarchy(GameObject& object) {
    Transform* parent = object.transform_.parent_;
    // Uses the parent's cached state, so a parent must be updated before its children; the
    // recursion below keeps that order. An unchanged result ends the walk, because the subtree
    // depends on nothing else from above.
    bool now = object.activeSelf_ && (!parent || parent->gameObject_->activeInHierarchy_);
    if (now == object.activeInHierarchy_) return;
    object.activeInHierarchy_ = now;
    if (!now) {
        for (std::size_t i = 0; i < object.components_.size(); ++i) object.components_[i]->StopAllRoutines();
    }
    // By index: callbacks may add components (appended) but nothing is deleted before frame end.
    for (std::size_t i = 0; i < object.components_.size(); ++i) RefreshActivation(*object.components_[i]);
    std::vector<Transform*> children = object.transform_.children_;  // callbacks may reparent
    for (Transform* child : children) {
        // A child that a callback moved elsewhere is skipped, as it no longer takes its state from
        // this object.
        if (child->parent_ == &object.transform_) RefreshHierarchy(*child->gameObject_);
    }
}

// With a delay the object is only noted, in scaled time, and stays unmarked and findable until
// due. Otherwise the whole subtree is marked now and deleted by RunDestruction.
void World::Destroy(GameObject& object, float delay) {
    if (delay > 0) {
        delayedDestroys_.push_back({time_.timeAsDouble + delay, object.ref()});
        return;
    }
    if (object.destroying_) return;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Already marked by an earlier Destroy, which queued its subtree as well. Children
        // attached since then are picked up in RunDestruction.
        if (o->destroying_) continue;
        o->destroying_ = true;
        pendingObjects_.push_back(o);
        for (Transform* child : o->transform_.children_) stack.push_back(child->gameObject_);
    }
}

void World::Destroy(Component& component) {
    if (component.destroying_) return;
    component.destroying_ = true;
    pendingComponents_.push_back(&component);
}

GameObject* World::Find(std::string_view name, bool includeInactive) const {
    for (const auto& o : objects_) {
        if (o->name == name && !o->destroying_ && (includeInactive || o->activeInHierarchy_)) return o.get();
    }
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    for (const auto& o : objects_) {
        if (o->tag == tag && !o->destroying_ && o->activeInHierarchy_) found.push_back(o.get());
    }
    return found;
}

// Start may enable further components. They land in the emptied startQueue_ and get their Start in
// the next round, so a chain of them finishes within one pass. After 64 rounds the rest waits for
// the next pass.
void World::StartPass() {
    for (int round = 0; round < 64 && !startQueue_.empty(); ++round) {
        std::vector<Component*> queue = std::move(startQueue_);
        startQueue_.clear();
        for (Component* c : queue) {
            // Cleared before the checks, so that a component skipped here can be queued again by
            // RefreshActivation.
            c->queuedForStart_ = false;
            if (c->started_ || !c->enableCalled_ || c->destroying())
                continue;  // re-queued on its next enable
            c->started_ = true;
            Guarded([&] { c->Start(); });
        }
    }
}

template <class Fn>
void World::ForEachRunnable(std::vector<Component*>& phase, Fn fn) {
    // Components added during the phase sit past `count` and wait for their Start.
    const std::size_t count = phase.size();
    // Indexed because fn may append to the list and move its storage. CanRun is asked right before
    // each call, not once for the whole phase.
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = phase[i];
        if (c->CanRun()) Guarded([&] { fn(*c); });
    }
}

void World::PhysicsSteps() {
    const double fixed = time_.fixedDeltaTime;
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(fixed > 0)) return;
    accumulator_ += time_.deltaTime;
    const int cap = std::max(1, time_.maximumPhysicsSteps);
    const float frameDelta = time_.deltaTime;
    int steps = 0;
    // The small tolerance lets a step run when rounding left the sum a hair short. The subtraction
    // can then dip below zero, which the last line of the method resets.
    while (accumulator_ >= fixed - 1e-6 && steps < cap) {
        accumulator_ -= fixed;
        ++steps;
        fixedTime_ += fixed;
        time_.fixedTime = float(fixedTime_);
        time_.inFixedTimeStep = true;
        // Code that reads deltaTime during a step sees the step length. The frame's value is put
        // back after each step, as Step reads it again for the systems' OnUpdate.
        time_.deltaTime = time_.fixedDeltaTime;
        ForEachRunnable(fixedUpdates_, [](Component& c) { c.FixedUpdate(); });
        const std::size_t systemCount = systems_.size();
        for (std::size_t i = 0; i < systemCount; ++i) {
            Guarded([&] { systems_[i]->OnPhysicsStep(*this, float(fixed)); });
        }
        routines_.ResumePhysicsStep();
        time_.inFixedTimeStep = false;
        time_.deltaTime = frameDelta;
    }
    // With a step of 0.02, a cap of 2 and 0.11 accumulated, two steps leave 0.07, and fmod keeps
    // 0.01. Without this the backlog would grow on every slow frame.
    if (accumulator_ >= fixed) accumulator_ = std::fmod(accumulator_, fixed);  // over the cap: dropped
    if (accumulator_ < 0) accumulator_ = 0;
}

void World::Step(float frameSeconds) {
    if (stepping_) {
        Log::Error("World::Step called from inside a frame; ignored");
        return;
    }
    stepping_ = true;
    // The negated test also catches NaN. A bad value still runs a full frame, with zero time
    // passing.
    if (!(frameSeconds > 0) || !std::isfinite(frameSeconds)) frameSeconds = 0;
    if (!(time_.timeScale >= 0) || !std::isfinite(time_.timeScale)) time_.timeScale = 0;

    ++time_.frameCount;
    time_.unscaledDeltaTime = frameSeconds;
    time_.unscaledTimeAsDouble += frameSeconds;
    time_.unscaledTime = float(time_.unscaledTimeAsDouble);
    // A frame of 0.02 at timeScale 0.5 advances time by 0.01 and unscaledTime by 0.02.
    time_.deltaTime = frameSeconds * time_.timeScale;
    time_.timeAsDouble += time_.deltaTime;
    time_.time = float(time_.timeAsDouble);
    time_.inFixedTimeStep = false;

    auto eachSystem = [&](auto call) {
        const std::size_t count = systems_.size();  // systems added meanwhile join the next hook
        for (std::size_t i = 0; i < count; ++i) Guarded([&] { call(*systems_[i]); });
    };

    eachSystem([&](IWorldSystem& s) { s.OnFrameStart(*this); });
    StartPass();
    PhysicsSteps();
    // Components enabled during physics get their Start here, ahead of this frame's Update.
    StartPass();
    ForEachRunnable(updates_, [](Component& c) { c.Update(); });
    const float dt = time_.deltaTime;
    eachSystem([&](IWorldSystem& s) { s.OnUpdate(*this, dt); });
    routines_.ResumeFrame();
    ForEachRunnable(lateUpdates_, [](Component& c) { c.LateUpdate(); });
    eachSystem([&](IWorldSystem& s) { s.OnLateUpdate(*this); });
    routines_.ResumeEndOfFrame();
    eachSystem([&](IWorldSystem& s) { s.OnEndOfFrame(*this); });

    RunDestroyDue();
    RunDestruction();
    scenes_.ApplyPending();
    // Deletes what the scene changes marked, within the same frame; it returns at once if nothing
    // is pending.
    RunDestruction();
    routines_.Compact();
    stepping_ = false;
}

void World::RunDestroyDue() {
    pools_.Tick(time_.timeAsDouble);
    if (delayedDestroys_.empty()) return;
    // An entry due at 1.0 goes when the clock reads 0.999995, since the slack lifts that to
    // 1.000005.
    const double now = time_.timeAsDouble + kTimeSlack;
    std::vector<DelayedDestroy> due;
    std::erase_if(delayedDestroys_, [&](DelayedDestroy& d) {
        // The object was already deleted some other way, so the entry is dropped.
        if (!d.object) return true;
        if (d.due > now) return false;
        due.push_back(std::move(d));
        return true;
    });
    for (auto& d : due) {
        if (GameObject* o = d.object.get()) Destroy(*o);
    }
}

// Each round collects the marked objects and components, then runs their callbacks; deletion
// follows once after the last round. finalized_ marks an object and doomed_ a component as taken,
// so neither is handled twice.
void World::RunDestruction() {
    if (pendingObjects_.empty() && pendingComponents_.empty()) return;
    std::vector<GameObject*> doomedObjects;
    std::vector<Component*> doomedComponents;
    // Callbacks may destroy more (or add components to doomed objects): repeat until quiet.
    for (int round = 0; round < 32 && (!pendingObjects_.empty() || !pendingComponents_.empty()); ++round) {
        std::vector<GameObject*> objects = std::move(pendingObjects_);
        pendingObjects_.clear();
        std::vector<Component*> candidates = std::move(pendingComponents_);
        pendingComponents_.clear();
        // Children parented since Destroy was called go too.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            for (Transform* child : objects[i]->transform_.children_) {
                if (!child->gameObject_->destroying_) {
                    child->gameObject_->destroying_ = true;
                    objects.push_back(child->gameObject_);
                }
            }
        }
        for (GameObject* o : objects) {
            if (o->finalized_) continue;
            o->finalized_ = true;
            doomedObjects.push_back(o);
            for (auto& c : o->components_) candidates.push_back(c.get());
        }
        std::vector<Component*> batch;
        for (Component* c : candidates) {
            // A component destroyed by itself and again with its object is listed twice; only the
            // first entry counts.
            if (c->doomed_) continue;
            c->doomed_ = true;
            c->destroying_ = true;
            batch.push_back(c);
        }
        // The whole batch gets OnDisable before any of it gets OnDestroy.
        for (Component* c : batch) {
            c->StopAllRoutines();
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                Guarded([&] { c->OnDisable(); });
            }
        }
        for (Component* c : batch) {
            c->destroyNotified_ = true;
            // A component whose object was never active had no Awake and so gets no OnDestroy.
            if (c->awoken_) Guarded([&] { c->OnDestroy(); });
            c->StopAllRoutines();  // ones started from OnDisable/OnDestroy are refused, but be sure
        }
        doomedComponents.insert(doomedComponents.end(), batch.begin(), batch.end());
    }
    if (!pendingObjects_.empty() || !pendingComponents_.empty()) {
        Log::Error("Destruction did not settle: objects keep destroying others; the rest waits a frame");
    }

    // Deletion: unlink first, while every flag can still be read.
    const auto doomed = [](Component* c) { return c->doomed_; };
    std::erase_if(components_, doomed);
    std::erase_if(fixedUpdates_, doomed);
    std::erase_if(updates_, doomed);
    std::erase_if(lateUpdates_, doomed);
    std::erase_if(startQueue_, [](Component* c) { return c->doomed_; });
    for (Component* c : doomedComponents) {
        GameObject* owner = c->gameObject_;
        if (owner->finalized_) continue;  // goes with its object
        // Off the trigger list while `c` still exists: erasing it from the components deletes it.
        if (c->takesTriggers()) std::erase(owner->triggerTakers_, c);
        // This deletes the component, so c must not be read afterwards.
        std::erase_if(owner->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    for (GameObject* o : doomedObjects) {
        Transform& t = o->transform_;
        // A parent that is going too is left alone, since its child list goes with it.
        if (t.parent_ && !t.parent_->gameObject_->finalized_) std::erase(t.parent_->children_, &t);
        for (Transform* child : t.children_) {
            if (!child->gameObject_->finalized_) {
                // Reparented here mid-pass: keep it, at the root.
                for (Transform* a = &t; a; a = a->parent_) a->watchers_ -= child->watchers_;
                child->parent_ = nullptr;
                child->Touch();
            }
        }
    }
    // Must stay last: the loops above read flags and links of the objects deleted here.
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->finalized_; });
}

void World::DestroyAll() {
    for (int round = 0; round < 8 && !objects_.empty(); ++round) {
        // Destroy only marks and queues, so objects_ does not change during this loop.
        for (auto& o : objects_) Destroy(*o);
        RunDestruction();
    }
    if (!objects_.empty()) {
        // Objects that keep creating objects from OnDestroy: drop the rest without callbacks.
        for (auto& o : objects_) {
            // Links are cut on all objects first, so none still points at one deleted before it.
            o->transform_.parent_ = nullptr;
            o->transform_.children_.clear();
        }
        for (auto& o : objects_) {
            for (auto& c : o->components_) c->StopAllRoutines();
        }
        components_.clear();
        fixedUpdates_.clear();
        updates_.clear();
        lateUpdates_.clear();
        startQueue_.clear();
        objects_.clear();
    }
    delayedDestroys_.clear();
}

}  // namespace kestrel
