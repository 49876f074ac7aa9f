/*
 * Connects template types to the world's object pool. Initiate must run first: it fetches the pool
 * and fills dicTemplate, and until then both spawn methods return null. Each spawned object passes
 * through CachePool before the caller gets it.
 */
#include "foundation/ObjectPools.h"

#include "foundation/IItemPool.h"
#include "platform/base/Log.h"

namespace kestrel {

void ObjectPools::Initiate() {
    // A duplicate manager stops here with pools still null, so it spawns nothing.
    if (!IsInstance()) return;
    pools = &world().pools();
    // Items go in before affects, so an item template wins when both define a type.
    if (itemConfigs) itemConfigs->Initiate(dicTemplate);
    if (affectConfigs) affectConfigs->Initiate(dicTemplate);
}

const Template* ObjectPools::GetTemplate(TemplateType type) const {
    auto it = dicTemplate.find(type);
    if (it == dicTemplate.end()) {
        Log::Error("Missing template :{0}", ToString(type));
        return nullptr;
    }
    return it->second;
}

GameObject* ObjectPools::SpawnObject(TemplateType type, std::optional<glm::vec3> position) {
    if (!pools) return nullptr;
    const Template* tmpl = GetTemplate(type);
    if (!tmpl) return nullptr;
    GameObject& object = position ? pools->Spawn(*tmpl, *position, glm::quat(1, 0, 0, 0)) : pools->Spawn(*tmpl);
    CachePool(object);
    return &object;
}

GameObject* ObjectPools::SpawnObject(const Template& tmpl, glm::vec3 position, glm::quat rotation) {
    if (!pools) return nullptr;
    GameObject& object = pools->Spawn(tmpl, position, rotation);
    CachePool(object);
    return &object;
}

void ObjectPools::DespawnObject(GameObject& object, float delay) {
    if (!pools || !pools->Despawn(object, delay)) {
        Log::Error("Object :{0} is not spawn by object pool", object.name);
    }
}

void ObjectPools::CachePool(GameObject& object) {
    // Runs on every spawn, so IItemPool components must accept repeated calls when an object is
    // reused.
    for (IItemPool* pooled : object.GetComponents<IItemPool>()) pooled->CachePool(*pools);
}

}  // namespace kestrel
