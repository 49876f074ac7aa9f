#pragma once
// Base of the process-wide managers (class GameDataMgr : public SingletonComponent<GameDataMgr>).
//
// instance(): the registered instance of the current World (World::Current()); else the
// first active T in its scenes; else a temporary object "Temp Instance of <T>" carrying a
// new T, with a warning. Each World has its own slot, so clients in one process keep their
// own managers; outside any world there are no objects, and instance() is null.
//
// A new T registers itself in Awake when its world's slot is empty, then runs Initiate().
// A second T does not replace the first; derived Initiate() overrides guard against being
// a duplicate with IsInstance(). Subclasses that override Awake or OnDestroy call the base.
// The slot empties when the instance is destroyed (the world quitting destroys everything).
#include "foundation/TypeName.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <exception>
#include <string>
#include <typeindex>

namespace kestrel {

template <class T>
class SingletonComponent : public Component {
public:
    static T* instance() {
        World* world = World::Current();
        if (!world) {
            Log::Error("Problem during the creation of {0}", TypeName<T>());
            return nullptr;
        }
        Ref<Component>& slot = world->SingletonSlot(typeid(T));
        if (Component* registered = slot.get()) return static_cast<T*>(registered);

        if (T* found = world->FindObjectOfType<T>()) {
            slot = Ref<Component>(found);
            return found;
        }

        const std::string name = TypeName<T>();
        Log::Warning("No instance of {0}, a temporary one is created.", name);
        try {
            GameObject& object = world->CreateObject("Temp Instance of " + name);
            T& created = object.template AddComponent<T>();
            static_cast<SingletonComponent&>(created).temporary_ = true;
            if (!slot) slot = Ref<Component>(&created);
            return static_cast<T*>(slot.get());
        } catch (const std::exception&) {
            Log::Error("Problem during the creation of {0}", name);
            return nullptr;
        }
    }

    // Whether the current instance was created by instance() because none existed.
    static bool isTemporaryInstance() {
        World* world = World::Current();
        if (!world) return false;
        auto* registered = static_cast<SingletonComponent*>(world->SingletonSlot(typeid(T)).get());
        return registered && registered->temporary_;
    }

    // This object is its world's registered instance.
    bool IsInstance() const { return world().SingletonSlot(typeid(T)).get() == this; }

    void Awake() override {
        Ref<Component>& slot = world().SingletonSlot(typeid(T));
        if (!slot) slot = Ref<Component>(this);
        Initiate();
    }

    void OnDestroy() override {
        Ref<Component>& slot = world().SingletonSlot(typeid(T));
        if (slot.get() == this) slot = Ref<Component>();
    }

    virtual void Initiate() {}

private:
    bool temporary_ = false;
};

}  // namespace kestrel
