#pragma once
// Base of the per-world managers (class GameDataMgr : public SingletonComponent<GameDataMgr>).
//
// Of(world): the instance registered in that world, else the first active T in its scenes
// (which becomes the registered one), else null. Each World has its own slot, so clients in
// one process keep their own managers. Nothing is created here: the code that assembles a
// world adds the managers it needs, and a caller decides what a missing one means.
//
// A new T registers itself in Awake when its world's slot is empty, then runs Initiate().
// A second T does not replace the first; derived Initiate() overrides guard against being
// a duplicate with IsInstance(). Subclasses that override Awake or OnDestroy call the base.
// The slot empties when the instance is destroyed (the world quitting destroys everything).
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <typeindex>

namespace kestrel {

template <class T>
class SingletonComponent : public Component {
public:
    static T* Of(World& world) {
        Ref<Component>& slot = world.SingletonSlot(typeid(T));
        if (Component* registered = slot.get()) return static_cast<T*>(registered);
        if (T* found = world.FindObjectOfType<T>()) {
            slot = Ref<Component>(found);
            return found;
        }
        return nullptr;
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
};

}  // namespace kestrel
