/*
 * Passes changes on an object through to its World: a layer write raises an edit counter,
 * SetActive has the hierarchy refreshed, and Attach and the Destroy functions hand components and
 * objects over.
 */
#include "platform/core/GameObject.h"

#include "platform/core/World.h"

namespace kestrel {

void GameObject::Layer::Change(int value) {
    value_ = value;
    ++owner_->world_->layerEdits_;
}

GameObject::GameObject(World& world, Scene& scene, std::string objectName, std::uint64_t id)
    : name(std::move(objectName)), world_(&world), scene_(&scene), id_(id), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    // Compares the object's own flag, so a child of an inactive parent can still be switched.
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->RefreshHierarchy(*this);
}

void GameObject::Attach(std::unique_ptr<Component> owned, std::uint8_t phases) {
    Component& component = *owned;
    // Both fields are set before the World receives the component; activation comes last, once it
    // is stored and registered.
    component.gameObject_ = this;
    component.phases_ = phases;
    components_.push_back(std::move(owned));
    if (component.takesTriggers()) triggerTakers_.push_back(&component);
    world_->Register(component);
    if (destroying_) world_->Destroy(component);  // joins its object at the end of the frame
    world_->RefreshActivation(component);
}

void Destroy(GameObject& object, float delay) {
    object.world().Destroy(object, delay);
}
void Destroy(Component& component) {
    component.world().Destroy(component);
}

}  // namespace kestrel
