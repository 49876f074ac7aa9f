#pragma once
// An object of a scene: name, tag, layer, active flag, a Transform and its components.
// Created by World::CreateObject or Scene::CreateObject and owned by the World; deleted at the
// end of the frame in which it is destroyed (children go with their parents).
// Keep Ref<GameObject> (from ref()) across frames, never raw pointers.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel {

class Scene;
class World;

class GameObject : public RefTarget {
public:
    // The object's layer (0..31): reads and writes like an int; a write that changes it is
    // counted in the World (World::layerEdits), so caches of layers tell cheaply that none changed.
    class Layer {
    public:
        explicit Layer(GameObject& owner) : owner_(&owner) {}
        Layer(const Layer&) = delete;
        Layer& operator=(const Layer& other) { return *this = other.value_; }
        Layer& operator=(int value) {
            if (value != value_) Change(value);
            return *this;
        }
        operator int() const { return value_; }

    private:
        void Change(int value);
        GameObject* owner_;
        int value_ = 0;  // Layers::Default
    };

    ~GameObject();

    std::string name;
    std::string tag = "Untagged";
    Layer layer{*this};

    // Deactivating also stops the routines of every component in the subtree.
    void SetActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    bool CompareTag(std::string_view t) const { return tag == t; }
    // Destroy was called on it (or an ancestor); it goes at the end of the frame.
    bool destroying() const { return destroying_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }
    Scene& scene() const { return *scene_; }
    std::uint64_t id() const { return id_; }  // unique within its World, never reused
    Ref<GameObject> ref() { return Ref<GameObject>(this); }

    // Constructs T(args...), attaches it and, when the object is active, runs Awake and
    // OnEnable before returning. Safe from any callback, including during a phase.
    template <class T, class... A>
    T& AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent<T> needs a Component");
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T& component = *owned;
        Attach(std::move(owned), detail::PhasesOf<T>());
        return component;
    }

    // Lookups skip components that are being destroyed.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->destroying_) continue;
            if (auto* t = detail::ComponentCast<T>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (c->destroying_) continue;
            if (auto* t = detail::ComponentCast<T>(c.get())) out.push_back(t);
        }
        return out;
    }
    // This object first, then its descendants depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const Transform* child : transform_.children_) {
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent()) {
            if (T* found = t->gameObject().GetComponent<T>()) return found;
        }
        return nullptr;
    }

    std::size_t componentCount() const { return components_.size(); }
    Component& GetComponentAt(std::size_t index) const { return *components_[index]; }
    // The components whose class declares a trigger message (Component::takesTriggers), in
    // attach order.
    const std::vector<Component*>& triggerTakers() const { return triggerTakers_; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend class Scene;
    friend class SceneManager;
    GameObject(World& world, Scene& scene, std::string objectName, std::uint64_t id);

    void Attach(std::unique_ptr<Component> component, std::uint8_t phases);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (const Transform* child : transform_.children_) {
            child->gameObject().CollectInChildren<T>(out, includeInactive);
        }
    }

    World* world_;
    Scene* scene_;
    std::uint64_t id_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Component*> triggerTakers_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool finalized_ = false;  // OnDestroy has run; deleted in this end-of-frame pass
};

// Destroys the object (and its children) at the end of this frame, or at the end of the
// first frame at least `delay` scaled seconds from now.
void Destroy(GameObject& object, float delay = 0);
// Removes one component at the end of this frame.
void Destroy(Component& component);

}  // namespace kestrel
