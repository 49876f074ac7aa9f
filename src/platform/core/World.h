#pragma once
// One game instance: scenes, objects, time, routines, pools, systems and per-world singletons.
// Several Worlds may live in one process (e.g. several clients in a test); each is stepped on
// one thread. Step(frameSeconds) runs one frame:
//   1. time advances (deltaTime = frameSeconds * timeScale), systems' OnFrameStart
//   2. start pass: Start of components enabled since the last pass
//   3. physics: 0..n steps of fixedDeltaTime from an accumulator of scaled time
//      (FixedUpdate, systems' OnPhysicsStep, PhysicsStep routines), capped at maximumPhysicsSteps
//   4. start pass, Update, systems' OnUpdate, routines (seconds, next frame, conditions)
//   5. LateUpdate, systems' OnLateUpdate
//   6. end-of-frame routines, systems' OnEndOfFrame
//   7. due delayed despawns and destroys, then destruction (OnDisable, OnDestroy, deletion),
//      then queued scene loads (SceneManager.h)
// There is no current world: code reaches its world explicitly, components through their
// own world(), per-world state through X::Of(world) (systems, services, managers).
//
// What game code may do from any callback (component, system, routine, scene builder):
// - create objects and add components: they wake at once (if active) but join the phases
//   only after their Start, at the next start pass;
// - destroy objects and components: they are skipped by the rest of the frame and deleted
//   at its end, so raw pointers taken during this frame stay valid until then;
// - activate, deactivate, enable, disable, reparent: OnEnable/OnDisable run at once;
// - start and stop routines, load scenes (queued), add systems (called from the next hook on).
// Not allowed: calling Step from inside a frame (refused and logged).
#include "platform/core/GameObject.h"
#include "platform/core/IWorldSystem.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Ref.h"
#include "platform/core/RoutineRunner.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrel {

class World {
public:
    World();
    // Destroys every object (OnDisable, OnDestroy), then the systems and services.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void Step(float frameSeconds);
    bool stepping() const { return stepping_; }

    // Changes of this world's transforms so far (see Transform::editStamp), and the stamp of
    // the latest change of a watched one (Transform::Watch).
    std::uint64_t transformEdits() const { return transformEdits_; }
    std::uint64_t watchedEdits() const { return watchedEdits_; }
    // Changes of this world's objects' layers so far (GameObject::layer).
    std::uint64_t layerEdits() const { return layerEdits_; }

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    // The frame clock's whole state, with the physics step's leftover time, so a run recorded
    // on one World can be played on another from the same clock.
    struct ClockState {
        Time time;
        double accumulator = 0;
        double fixedTime = 0;
    };
    ClockState clockState() const { return {time_, accumulator_, fixedTime_}; }
    void RestoreClock(const ClockState& state) {
        time_ = state.time;
        accumulator_ = state.accumulator;
        fixedTime_ = state.fixedTime;
    }

    // A new active object in the active scene.
    GameObject& CreateObject(std::string name);
    void Destroy(GameObject& object, float delay = 0);
    void Destroy(Component& component);

    SceneManager& scenes() { return scenes_; }
    const SceneManager& scenes() const { return scenes_; }
    ObjectPool& pools() { return pools_; }
    const ObjectPool& pools() const { return pools_; }
    RoutineRunner& routines() { return routines_; }

    // First object with that name (active ones only unless asked), or null.
    GameObject* Find(std::string_view name, bool includeInactive = false) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // First component of type T in creation order, skipping inactive objects unless asked.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_) {
            if (c->destroying_ || (!includeInactive && !c->gameObject().activeInHierarchy())) continue;
            if (auto* t = detail::ComponentCast<T>(c)) return t;
        }
        return nullptr;
    }
    std::size_t objectCount() const { return objects_.size(); }

    // One system per type; adding a second of the same type throws std::logic_error.
    template <class T, class... A>
    T& AddSystem(A&&... args) {
        static_assert(std::is_base_of_v<IWorldSystem, T>, "AddSystem<T> needs an IWorldSystem");
        if (systemIndex_.count(typeid(T))) throw std::logic_error("system added twice to a world");
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T& system = *owned;
        systems_.push_back(std::move(owned));
        systemIndex_.emplace(typeid(T), &system);
        return system;
    }
    template <class T>
    T* GetSystem() const {
        TypeCache<IWorldSystem*>::Entry& cached = systemCache_.At(typeid(T));
        if (cached.type == &typeid(T)) return static_cast<T*>(cached.value);
        auto it = systemIndex_.find(typeid(T));
        if (it == systemIndex_.end()) return nullptr;
        cached = {&typeid(T), it->second};
        return static_cast<T*>(it->second);
    }

    // Plain per-world objects (settings, registries) that need no frame hooks.
    template <class T, class... A>
    T& AddService(A&&... args) {
        if (serviceIndex_.count(typeid(T))) throw std::logic_error("service added twice to a world");
        auto* service = new T(std::forward<A>(args)...);
        services_.push_back(ServicePtr(service, [](void* p) { delete static_cast<T*>(p); }));
        serviceIndex_.emplace(typeid(T), service);
        return *service;
    }
    template <class T>
    T* GetService() const {
        TypeCache<void*>::Entry& cached = serviceCache_.At(typeid(T));
        if (cached.type == &typeid(T)) return static_cast<T*>(cached.value);
        auto it = serviceIndex_.find(typeid(T));
        if (it == serviceIndex_.end()) return nullptr;
        cached = {&typeid(T), it->second};
        return static_cast<T*>(it->second);
    }
    template <class T>
    T& GetOrAddService() {
        if (T* s = GetService<T>()) return *s;
        return AddService<T>();
    }

    // The per-type instance slot of this world's managers (empty once its component is gone).
    Ref<Component>& SingletonSlot(const std::type_info& type) {
        TypeCache<Ref<Component>*>::Entry& cached = singletonCache_.At(type);
        if (cached.type != &type) cached = {&type, &singletons_[type]};  // map nodes stay put
        return *cached.value;
    }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneManager;
    friend class Scene;
    friend class ObjectPool;

    GameObject& CreateObjectIn(Scene& scene, std::string name);
    void Register(Component& component);
    void RefreshActivation(Component& component);
    void RefreshHierarchy(GameObject& object);
    void StartPass();
    template <class Fn>
    void ForEachRunnable(std::vector<Component*>& phase, Fn fn);
    void PhysicsSteps();
    void RunDestroyDue();
    void RunDestruction();
    void DestroyAll();

    Time time_;
    double accumulator_ = 0;
    double fixedTime_ = 0;
    bool stepping_ = false;
    std::uint64_t nextObjectId_ = 1;
    std::uint64_t transformEdits_ = 0;
    std::uint64_t watchedEdits_ = 0;
    std::uint64_t layerEdits_ = 0;

    // Declaration order matters for teardown: objects go first (in ~World), then these.
    using ServicePtr = std::unique_ptr<void, void (*)(void*)>;
    std::vector<ServicePtr> services_;
    std::unordered_map<std::type_index, void*> serviceIndex_;
    // Lookups by type hash the type's name; these remember found entries by the address of
    // the type's type_info (one address is always the same type; a type with two addresses only
    // misses). Entries are only added to the maps until teardown, which clears the caches too.
    template <class V>
    struct TypeCache {
        struct Entry {
            const std::type_info* type = nullptr;
            V value{};
        };
        Entry& At(const std::type_info& type) {
            return entries[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % entries.size()];
        }
        void Clear() { entries.fill({}); }
        std::array<Entry, 32> entries;
    };
    mutable TypeCache<void*> serviceCache_;
    mutable TypeCache<IWorldSystem*> systemCache_;
    TypeCache<Ref<Component>*> singletonCache_;
    std::vector<std::unique_ptr<IWorldSystem>> systems_;
    std::unordered_map<std::type_index, IWorldSystem*> systemIndex_;
    std::unordered_map<std::type_index, Ref<Component>> singletons_;

    RoutineRunner routines_;
    SceneManager scenes_;
    ObjectPool pools_;

    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
    std::vector<Component*> components_;                // creation order; compacted at frame end
    // The components of each phase (Component.h, PhasesOf), in creation order.
    std::vector<Component*> fixedUpdates_, updates_, lateUpdates_;
    std::vector<Component*> startQueue_;
    std::vector<GameObject*> pendingObjects_;
    std::vector<Component*> pendingComponents_;
    struct DelayedDestroy {
        double due;
        Ref<GameObject> object;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
};

}  // namespace kestrel
