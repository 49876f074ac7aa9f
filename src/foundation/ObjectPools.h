#pragma once
// The game's front to the world's object pool: spawns pooled objects by TemplateType.
#include "foundation/SingletonComponent.h"
#include "foundation/TemplateConfigs.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <optional>

namespace kestrel {

class ObjectPools : public SingletonComponent<ObjectPools> {
public:
    ObjectPools() = default;
    ObjectPools(std::shared_ptr<TemplateConfigs> items, std::shared_ptr<TemplateConfigs> affects)
        : itemConfigs(std::move(items)), affectConfigs(std::move(affects)) {}

    std::shared_ptr<TemplateConfigs> itemConfigs;
    std::shared_ptr<TemplateConfigs> affectConfigs;
    ObjectPool* pools = nullptr;  // the world's pool, from Initiate on
    std::map<TemplateType, const Template*> dicTemplate;

    // On the registered instance: the world's pool, then the templates of itemConfigs and
    // affectConfigs (each if present; the first of a type wins).
    void Initiate() override;

    // Logs "Missing template :{0}" and returns null for an unknown type.
    const Template* GetTemplate(TemplateType type) const;
    // An object of that template from the pool, placed at `position` when given; its
    // IItemPool components are given the pool. Null when there is no pool or template.
    GameObject* SpawnObject(TemplateType type, std::optional<glm::vec3> position = std::nullopt);
    GameObject* SpawnObject(const Template& tmpl, glm::vec3 position, glm::quat rotation);
    // Returns the object to the pool (after `delay` scaled seconds). An object the pool did
    // not hand out logs "Object :{0} is not spawn by object pool" and stays.
    void DespawnObject(GameObject& object, float delay = 0);

private:
    void CachePool(GameObject& object);
};

}  // namespace kestrel
