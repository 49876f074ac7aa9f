#pragma once
// A loaded scene: a named group of objects loaded and unloaded together.
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

class GameObject;
class World;

class Scene {
public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    World& world() const { return *world_; }
    int handle() const { return handle_; }  // unique per load within the World
    bool isLoaded() const { return loaded_; }

    GameObject& CreateObject(std::string name);
    // Objects of this scene without a parent, in creation order.
    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class SceneManager;
    friend class World;
    Scene(World& world, std::string name, int handle)
        : world_(&world), name_(std::move(name)), handle_(handle) {}

    World* world_;
    std::string name_;
    int handle_;
    bool loaded_ = true;
};

}  // namespace kestrel
