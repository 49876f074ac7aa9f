#pragma once
// Base of the pooled objects a weapon or skill creates (bullets, pellets, bomb balls, skill
// effects). It remembers the colliders its trigger has met; meeting scenery tagged
// "StaticObject" calls OnStaticCollision.
#include "foundation/IItemPool.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace kestrel {

class Collider;
class ObjectPool;
class PlayerManager;
struct Template;

class BaseItemSpawned : public Component, public IItemPool {
public:
    std::int16_t masterId = 0;
    ObjectPool* poolMgr = nullptr;  // the world's pool, which outlives its objects
    std::vector<Ref<Collider>> listColliders;

    void Initiate(std::int16_t playerId) { masterId = playerId; }
    void CachePool(ObjectPool& pool) override { poolMgr = &pool; }
    // Back to the pool (destroyed when it came from none).
    virtual void Despawn();
    void DespawnAfter(float seconds);
    virtual void OnStaticCollision() {}
    bool IsLive() const;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;

    // Takes `collider` off the victim's list of handled colliders, if it is there.
    static void RemoveFrom(PlayerManager& victim, Collider& collider);
    // A short-lived look from a registered template, returned to the pool after `seconds`.
    void ShowEffect(const Template* tmpl, glm::vec3 position, glm::quat rotation, float seconds);

private:
    void Contact(Collider& other);
};

}  // namespace kestrel
