/*
 * Works on the World's shared object list: a scene holds no objects itself, and membership is each
 * object's scene_ pointer.
 */
#include "platform/core/Scene.h"

#include "platform/core/World.h"

namespace kestrel {

GameObject& Scene::CreateObject(std::string name) {
    return world_->CreateObjectIn(*this, std::move(name));
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& object : world_->objects_) {
        // Finalized objects may still be listed, so skip them.
        if (object->scene_ == this && !object->transform().parent() && !object->finalized_)
            roots.push_back(object.get());
    }
    return roots;
}

}  // namespace kestrel
