#pragma once
// Behaviour attached to a GameObject. Lifecycle, in the order the World calls it:
//   Awake      once, when added to an object active in the hierarchy (else when it first becomes active)
//   OnEnable   right after Awake and on every later enable (component enabled and object active)
//   Start      once, before the component's first FixedUpdate/Update (at the next start pass:
//              the start of a frame, or just before Update for components added in physics steps)
//   FixedUpdate per physics step, Update per frame, LateUpdate per frame after routines
//   OnDisable  when disabled, deactivated or destroyed while enabled
//   OnDestroy  once, at the end of the frame in which it (or its object) was destroyed, if Awake ran
// A component added during a phase is not called in that phase; one destroyed during a phase
// is not called again and is deleted at the end of the frame (its Refs stay valid until then).
// Game code adds components with GameObject::AddComponent and constructs nothing itself;
// the constructor cannot reach gameObject() yet, so initialise in Awake.
// An exception escaping a callback is logged and the frame goes on.
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace kestrel {

class Collider;
class Component;

namespace detail {
// Which per-frame phases a component type takes part in: the World calls FixedUpdate, Update
// and LateUpdate only on components whose class (or a base below Component) declares them,
// which skips the many components that do nothing per frame. A declaration this code cannot
// see (not public) counts as one.
// Trigger messages likewise go only to classes that declare one of the three.
enum ComponentPhase : std::uint8_t {
    kFixedUpdate = 1,
    kUpdate = 2,
    kLateUpdate = 4,
    kTriggers = 8,
    kAllPhases = 15
};

template <class T>
constexpr std::uint8_t PhasesOf() {
    std::uint8_t phases = 0;
    if constexpr (requires { &T::FixedUpdate; }) {
        if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) phases |= kFixedUpdate;
    } else {
        phases |= kFixedUpdate;
    }
    if constexpr (requires { &T::Update; }) {
        if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) phases |= kUpdate;
    } else {
        phases |= kUpdate;
    }
    if constexpr (requires { &T::LateUpdate; }) {
        if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) phases |= kLateUpdate;
    } else {
        phases |= kLateUpdate;
    }
    using TriggerMessage = void (Component::*)(Collider&);
    if constexpr (requires { &T::OnTriggerEnter; }) {
        if (!std::is_same_v<decltype(&T::OnTriggerEnter), TriggerMessage>) phases |= kTriggers;
    } else {
        phases |= kTriggers;
    }
    if constexpr (requires { &T::OnTriggerStay; }) {
        if (!std::is_same_v<decltype(&T::OnTriggerStay), TriggerMessage>) phases |= kTriggers;
    } else {
        phases |= kTriggers;
    }
    if constexpr (requires { &T::OnTriggerExit; }) {
        if (!std::is_same_v<decltype(&T::OnTriggerExit), TriggerMessage>) phases |= kTriggers;
    } else {
        phases |= kTriggers;
    }
    return phases;
}

// dynamic_cast<T*>(component), remembered per concrete class: component lookups run every
// frame, and a failing dynamic_cast compares type names all the way up the class tree. For
// one concrete class the answer is always the same (no T, or the T at a fixed offset), so each
// thread keeps a small table of the classes it cast to T.
template <class T>
T* ComponentCast(Component* component);
}  // namespace detail
class GameObject;
class Transform;
class World;

class Component : public RefTarget {
public:
    Component() = default;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, object active in the hierarchy, and OnEnable has run.
    bool isActiveAndEnabled() const { return enableCalled_; }
    // Destroy was called on it or its object; it goes at the end of the frame.
    bool destroying() const;

    Ref<Component> ref() { return Ref<Component>(this); }

    // Runs the routine at once to its first wait; 0 (and the routine is dropped, with a
    // warning) when the object is inactive or the component is being destroyed.
    RoutineId StartRoutine(Routine routine);
    // Starts a callable returning a Routine, keeping the callable alive as long as the routine.
    template <class F, class = std::enable_if_t<std::is_invocable_r_v<Routine, F&>>>
    RoutineId StartRoutine(F&& routineFactory) {
        return StartRoutine(detail::HoldCallable(std::forward<F>(routineFactory)));
    }
    // Stops one of this component's routines; false when it is not running (or not ours).
    bool StopRoutine(RoutineId id);
    void StopAllRoutines();
    int routineCount() const { return routineCount_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

    // Its class declares a trigger message (see detail::PhasesOf).
    bool takesTriggers() const { return phases_ & detail::kTriggers; }

private:
    friend class GameObject;
    friend class World;
    friend class RoutineRunner;

    bool CanRun() const;

    GameObject* gameObject_ = nullptr;
    std::uint8_t phases_ = detail::kAllPhases;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;
    bool started_ = false;
    bool queuedForStart_ = false;
    bool destroying_ = false;
    bool destroyNotified_ = false;
    bool doomed_ = false;  // collected by the destruction pass
    int routineCount_ = 0;
};

template <class T>
T* detail::ComponentCast(Component* component) {
    if (!component) return nullptr;
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool isT = false;
    };
    // Open addressing on the type's address: a character's hierarchy alone holds a few dozen
    // classes, which a short list kept evicting (every lookup fell through to dynamic_cast).
    constexpr unsigned kSlots = 256;  // a power of two
    constexpr unsigned kProbes = 8;
    thread_local Entry entries[kSlots];
    const std::type_info* type = &typeid(*component);
    char* base = reinterpret_cast<char*>(component);
    const unsigned home = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(type) >> 4) & (kSlots - 1);
    Entry* slot = &entries[home];
    for (unsigned probe = 0; probe < kProbes; ++probe) {
        Entry& e = entries[(home + probe) & (kSlots - 1)];
        if (e.type == type) return e.isT ? reinterpret_cast<T*>(base + e.offset) : nullptr;
        if (!e.type) {
            slot = &e;
            break;
        }
    }
    T* cast = dynamic_cast<T*>(component);
    *slot = {type, cast ? reinterpret_cast<char*>(cast) - base : 0, cast != nullptr};
    return cast;
}

}  // namespace kestrel
