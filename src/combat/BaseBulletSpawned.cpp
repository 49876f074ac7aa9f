/*
 * Holds a bullet's damage and takes the bullet through its end. A hit runs DealDamage, DoDestroy
 * and Despawn in that order, and each returns at once on an inactive object, so a bullet already
 * out of play neither hurts nor reports again.
 */
#include "combat/BaseBulletSpawned.h"

#include "character/PlayerManager.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

namespace kestrel {

void BaseBulletSpawned::Awake() {
    if (!myCollider) {
        if (auto* c = gameObject().GetComponent<Collider>()) myCollider = Ref<Collider>(c);
    }
}

void BaseBulletSpawned::Setup(CommonSkillLevel, glm::vec3, float) {}
void BaseBulletSpawned::Setup(CommonSkillLevel, float, float, float) {}

void BaseBulletSpawned::InitiateStats(std::int16_t playerId, std::int16_t bulletDamage) {
    Initiate(playerId);
    damage = bulletDamage;
}

void BaseBulletSpawned::ShowMuzzle() {
    ShowEffect(muzzleTemplate, transform().position(), transform().rotation(), kEffectSeconds);
}

void BaseBulletSpawned::Despawn() {
    if (!gameObject().activeSelf()) return;
    if (OnBulletDespawn) {
        // Moved out and cleared before the call, so the callback runs once even if it leads back
        // into Despawn.
        auto callback = std::move(OnBulletDespawn);
        OnBulletDespawn = nullptr;
        callback(bulletId);
    }
    BaseItemSpawned::Despawn();
}

void BaseBulletSpawned::DoDestroy() {
    if (!gameObject().activeSelf()) return;
    // Placed from the bullet's own transform, so it comes before the despawn.
    ShowEffect(hitTemplate, transform().position(), transform().rotation(), kEffectSeconds);
    Despawn();
}

void BaseBulletSpawned::DealDamage(PlayerManager& victim) {
    if (!gameObject().activeSelf()) return;
    victim.ReceivedBulletDamage(damage, masterId, bulletId);
    // The bullet ends while still touching the victim, so the removal CollisionExit would do is
    // done here.
    if (Collider* c = myCollider.get()) RemoveFrom(victim, *c);
    Log::Info("DealDamage :{0}", gameObject().id());
    DoDestroy();
}

void BaseBulletSpawned::CollisionExit(PlayerManager& victim) {
    if (Collider* c = myCollider.get()) RemoveFrom(victim, *c);
}

void BaseBulletSpawned::OnTriggerExit(Collider& other) {
    // The collider may sit on a child of the character, so the parents are searched too.
    if (auto* victim = other.gameObject().GetComponentInParent<PlayerManager>()) CollisionExit(*victim);
}

}  // namespace kestrel
