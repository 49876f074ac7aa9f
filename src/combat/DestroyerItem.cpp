/*
 * Breaks its object on a damaging touch and leaves a pooled effect in its place.
 */
#include "combat/DestroyerItem.h"

#include "combat/BaseBulletSpawned.h"
#include "foundation/ObjectPools.h"
#include "foundation/TagContant.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

namespace kestrel {

void DestroyerItem::OnTriggerEnter(Collider& other) {
    // The destroying() test keeps a second touch, arriving before the object is gone, from
    // spawning another effect.
    if (!other.CompareTag(TagContant::DEAL_DAMAGE) || gameObject().destroying()) return;
    if (ObjectPools* pools = ObjectPools::Of(world())) {
        if (GameObject* fx = pools->SpawnObject(destroyTemplateType, transform().position())) {
            // Without a parent, the effect does not depend on another object's lifetime.
            fx->transform().SetParent(nullptr, true);
            pools->DespawnObject(*fx, kEffectSeconds);
        }
    }
    if (auto* bullet = other.gameObject().GetComponent<BaseBulletSpawned>()) bullet->DoDestroy();
    kestrel::Destroy(gameObject());
}

}  // namespace kestrel
