#pragma once
// Object pools keyed by template. A Template's identity is its name: templates with the same
// name share one pool, so give each builder a unique name.
// Spawn reactivates a pooled object of that template (position and rotation are set before it
// is activated, so OnEnable sees them) or builds a new one in the active scene. Despawn
// deactivates the object and keeps it for the next Spawn. An object destroyed by other means
// (e.g. its scene unloaded) simply leaves the pool.
#include "platform/core/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrel {

class GameObject;
class World;

struct Template {
    std::string name;
    std::function<void(GameObject&)> build;  // adds the components of a fresh object
};

class ObjectPool {
public:
    explicit ObjectPool(World& world) : world_(world) {}
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    GameObject& Spawn(const Template& tmpl);
    GameObject& Spawn(const Template& tmpl, glm::vec3 position, glm::quat rotation);
    // False, changing nothing, for an object this pool did not hand out or one already returned.
    // With a delay the object returns at the end of the first frame at least `delay` scaled
    // seconds later, unless it was returned (and possibly handed out again) before that.
    bool Despawn(GameObject& object, float delay = 0);
    bool IsSpawned(const GameObject& object) const;

    // Builds inactive objects ahead of time.
    void Prewarm(const Template& tmpl, int count);
    std::size_t pooledCount(const std::string& templateName) const;   // waiting for a Spawn
    std::size_t spawnedCount(const std::string& templateName) const;  // handed out

private:
    friend class World;
    struct Record {
        Ref<GameObject> object;
        std::string templateName;
        bool spawned = false;
        std::uint64_t generation = 0;  // bumped on every spawn and despawn
    };
    struct DelayedDespawn {
        double due;
        std::uint64_t objectId;
        std::uint64_t generation;
    };
    GameObject& Build(const Template& tmpl, bool active, const glm::vec3* position,
                      const glm::quat* rotation);
    GameObject& SpawnImpl(const Template& tmpl, const glm::vec3* position, const glm::quat* rotation);
    void Return(Record& record);
    // Despawns what is due; called by the World at the end of a frame.
    void Tick(double now);
    void Prune();

    World& world_;
    std::unordered_map<std::uint64_t, Record> records_;                    // by GameObject id
    std::map<std::string, std::vector<std::uint64_t>, std::less<>> free_;  // pooled ids per template
    std::vector<DelayedDespawn> delayed_;
    std::uint64_t ticks_ = 0;
};

}  // namespace kestrel
