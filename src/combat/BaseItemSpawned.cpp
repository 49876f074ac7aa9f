/*
 * Remembers which colliders a pooled object has met and hands the object back to its pool. Both
 * trigger callbacks run the same check, so a collider counts only at first contact until Despawn
 * empties the list.
 */
#include "combat/BaseItemSpawned.h"

#include "character/PlayerManager.h"
#include "foundation/Extention.h"
#include "foundation/TagContant.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

#include <algorithm>

namespace kestrel {

bool BaseItemSpawned::IsLive() const { return gameObject().activeInHierarchy() && !gameObject().destroying(); }

void BaseItemSpawned::Despawn() {
    listColliders.clear();
    if (!gameObject().activeSelf()) return;
    if (poolMgr && poolMgr->Despawn(gameObject())) return;
    // An object its pool turns down is left as it is; only one without a pool is destroyed.
    if (!poolMgr) kestrel::Destroy(gameObject());
}

void BaseItemSpawned::DespawnAfter(float seconds) {
    Ref<BaseItemSpawned> self(this);
    Extention::DelayCall(*this, seconds, [self] {
        if (self) self->Despawn();
    });
}

void BaseItemSpawned::OnTriggerEnter(Collider& other) { Contact(other); }
void BaseItemSpawned::OnTriggerStay(Collider& other) { Contact(other); }

void BaseItemSpawned::Contact(Collider& other) {
    std::erase_if(listColliders, [](const Ref<Collider>& c) { return !c; });
    for (const auto& c : listColliders) {
        if (c.get() == &other) return;
    }
    // Recorded before the scenery hook, because that hook may despawn the object and clear the
    // list; added afterwards, the entry would stay and hide this collider in the next use.
    listColliders.emplace_back(&other);
    if (other.CompareTag(TagContant::STATIC_OBJECT)) OnStaticCollision();
}

void BaseItemSpawned::RemoveFrom(PlayerManager& victim, Collider& collider) {
    auto& list = victim.listColliders;
    bool present = std::any_of(list.begin(), list.end(), [&](const Ref<Collider>& c) { return c.get() == &collider; });
    if (present) victim.RemoveCollider(collider);
}

void BaseItemSpawned::ShowEffect(const Template* tmpl, glm::vec3 position, glm::quat rotation, float seconds) {
    if (!tmpl) return;
    GameObject& fx = world().pools().Spawn(*tmpl, position, rotation);
    world().pools().Despawn(fx, seconds);
}

}  // namespace kestrel
