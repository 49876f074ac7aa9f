/*
 * Recycles objects through two tables: records_ holds the state of objects built here, and free_
 * lists waiting ids by template name. SpawnImpl takes an id from free_ or falls back to Build;
 * Despawn calls Return at once or queues a request for Tick. Ids in free_ can outlive their
 * objects, so they are checked against records_ before use. Activation changes come last, since
 * they can run callbacks that re-enter the pool.
 */
#include "platform/core/ObjectPool.h"

#include "platform/base/Log.h"
#include "platform/core/World.h"

#include <algorithm>
#include <exception>

namespace kestrel {
namespace {
// Summed frame times can land just short of a due time; with this, a request due at 2.000005 is
// met at 2.0.
constexpr double kTimeSlack = 1e-5;
}

GameObject& ObjectPool::Spawn(const Template& tmpl) {
    return SpawnImpl(tmpl, nullptr, nullptr);
}

GameObject& ObjectPool::Spawn(const Template& tmpl, glm::vec3 position, glm::quat rotation) {
    return SpawnImpl(tmpl, &position, &rotation);
}

GameObject& ObjectPool::SpawnImpl(const Template& tmpl, const glm::vec3* position,
                                  const glm::quat* rotation) {
    auto freeList = free_.find(tmpl.name);
    while (freeList != free_.end() && !freeList->second.empty()) {
        // The newest id goes first. A stale one is dropped and the next tried, so Build runs only
        // when none is usable.
        std::uint64_t id = freeList->second.back();
        freeList->second.pop_back();
        auto it = records_.find(id);
        if (it == records_.end()) continue;
        Record& record = it->second;
        GameObject* object = record.object.get();
        if (!object || object->destroying() || record.spawned) {
            if (!object || object->destroying()) records_.erase(it);
            continue;
        }
        record.spawned = true;
        ++record.generation;
        if (position) object->transform().SetPosition(*position);
        if (rotation) object->transform().SetRotation(*rotation);
        object->SetActive(true);
        return *object;
    }
    return Build(tmpl, true, position, rotation);
}

GameObject& ObjectPool::Build(const Template& tmpl, bool active, const glm::vec3* position,
                              const glm::quat* rotation) {
    GameObject& object = world_.CreateObject(tmpl.name);
    object.SetActive(false);  // components wake once placed and complete
    if (position) object.transform().SetPosition(*position);
    if (rotation) object.transform().SetRotation(*rotation);
    if (tmpl.build) {
        try {
            tmpl.build(object);
        } catch (const std::exception& e) {
            // The object is still recorded, with whatever the builder attached before it threw.
            Log::Error("[ex] {0}", e.what());
        }
    }
    Record record{object.ref(), tmpl.name, active, 1};
    records_.insert_or_assign(object.id(), std::move(record));
    if (active) {
        object.SetActive(true);
    } else {
        free_[tmpl.name].push_back(object.id());
    }
    return object;
}

void ObjectPool::Prewarm(const Template& tmpl, int count) {
    for (int i = 0; i < count; ++i) Build(tmpl, false, nullptr, nullptr);
}

bool ObjectPool::Despawn(GameObject& object, float delay) {
    auto it = records_.find(object.id());
    // Ids are unique only within one World, so the pointer is compared too.
    if (it == records_.end() || !it->second.spawned || it->second.object.get() != &object) return false;
    if (delay > 0) {
        // With generation 1 at time 10, a delay of 2 stores due 12. If the object is returned and
        // spawned again first, its generation is 3 and Tick drops the request.
        delayed_.push_back({world_.time().timeAsDouble + delay, object.id(), it->second.generation});
        return true;
    }
    Return(it->second);
    return true;
}

void ObjectPool::Return(Record& record) {
    // Changed before SetActive(false), so a Despawn of the same object from OnDisable finds it
    // returned and gives false.
    record.spawned = false;
    ++record.generation;
    GameObject* object = record.object.get();
    std::uint64_t id = object->id();
    std::string name = record.templateName;  // the record may move if OnDisable spawns
    free_[name].push_back(id);
    object->SetActive(false);
}

bool ObjectPool::IsSpawned(const GameObject& object) const {
    auto it = records_.find(object.id());
    return it != records_.end() && it->second.spawned && it->second.object.get() == &object;
}

std::size_t ObjectPool::pooledCount(const std::string& templateName) const {
    std::size_t n = 0;
    // Counted from the records because free_ may still list deleted objects.
    for (const auto& [id, r] : records_) {
        if (r.templateName == templateName && !r.spawned && r.object && !r.object->destroying()) ++n;
    }
    return n;
}

std::size_t ObjectPool::spawnedCount(const std::string& templateName) const {
    std::size_t n = 0;
    for (const auto& [id, r] : records_) {
        if (r.templateName == templateName && r.spawned && r.object) ++n;
    }
    return n;
}

void ObjectPool::Tick(double now) {
    if (!delayed_.empty()) {
        // Due requests are copied out first, since Return can run callbacks that add to delayed_
        // during the loop.
        std::vector<DelayedDespawn> due;
        std::erase_if(delayed_, [&](const DelayedDespawn& d) {
            if (d.due > now + kTimeSlack) return false;
            due.push_back(d);
            return true;
        });
        std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.due < b.due; });
        for (const DelayedDespawn& d : due) {
            auto it = records_.find(d.objectId);
            // A newer spawn or despawn since the request cancels it.
            if (it == records_.end() || !it->second.spawned || it->second.generation != d.generation)
                continue;
            if (!it->second.object) continue;
            Return(it->second);
        }
    }
    // Pruning walks the whole table, so it runs on every 256th call only.
    if (++ticks_ % 256 == 0) Prune();
}

void ObjectPool::Prune() {
    std::erase_if(records_, [](const auto& entry) { return !entry.second.object; });
}

}  // namespace kestrel
