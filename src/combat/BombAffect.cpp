/*
 * Runs one explosion on a pooled object. SetUp stores the thrower and damage, sizes the sphere and
 * starts a timed sequence that switches the trigger on, then off, then despawns. Between those
 * points DealDamage hits each victim once and notes it in playerList, which the exit and despawn
 * paths use to take the collider off the victims' own lists.
 */
#include "combat/BombAffect.h"

#include "character/CharacterLinks.h"
#include "character/PlayerManager.h"
#include "combat/BaseItemSpawned.h"
#include "combat/CombatLinks.h"
#include "foundation/KestrelConfig.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/SphereCollider.h"

#include <algorithm>

namespace kestrel {

void BombAffect::Awake() {
    if (!myCollider) {
        if (auto* c = gameObject().GetComponent<SphereCollider>()) myCollider = Ref<SphereCollider>(c);
    }
    if (!audioSource) {
        if (auto* a = gameObject().GetComponentInChildren<AudioSource>(true))
            audioSource = Ref<AudioSource>(a);
    }
    if (AudioSource* a = audioSource.get()) {
        a->spatialBlend = 1.0f;
        if (KestrelConfig* config = KestrelConfig::Of(world())) {
            a->minDistance = config->AUDIO_MIN_DISTANCE;
            a->maxDistance = config->AUDIO_MAX_DISTANCE;
        }
    }
}

void BombAffect::SetUp(std::int16_t thrower, float radius, std::int16_t explosionDamage) {
    masterId = thrower;
    damage = explosionDamage;
    playerList.clear();
    // The scale is the diameter because the collider's own radius is 0.5: for a radius of 3 the
    // scale is 6, and 0.5 * 6 gives 3 again.
    transform().SetLocalScale(glm::vec3(2.0f * radius));
    if (SphereCollider* c = myCollider.get()) c->SetEnabled(false);

    auto& getPlayer = CharacterLinks::Of(world()).getPlayer;
    PlayerManager* owner = getPlayer ? getPlayer(thrower) : nullptr;
    // A thrower that can't be found counts as somebody else, so the other effect is shown and
    // nothing vibrates.
    const bool mine = owner && owner->IsMineNotBot();
    if (GameObject* o = mineEffectObj.get()) o->SetActive(mine);
    if (GameObject* o = otherEffectObj.get()) o->SetActive(!mine);
    // A sequence left from an earlier use would switch the collider and despawn this explosion at
    // the wrong time.
    StopAllRoutines();
    StartRoutine(Sequence(mine));
}

Routine BombAffect::Sequence(bool mine) {
    co_await WaitSeconds(DELAY_SOUND_FX);
    if (SphereCollider* c = myCollider.get()) c->SetEnabled(true);
    if (AudioSource* a = audioSource.get()) {
        if (!a->clip) {
            auto& getClip = CombatLinks::Of(world()).getClip;
            if (getClip) a->clip = getClip(AudioType::bomb_explosion);
        }
        if (a->clip) a->Play();
    }
    if (mine) CombatLinks::Of(world()).OnVibrate.Invoke();
    co_await WaitSeconds(kDamageSeconds);
    if (SphereCollider* c = myCollider.get()) c->SetEnabled(false);
    co_await WaitSeconds(kFadeSeconds);
    Despawn();
}

void BombAffect::DealDamage(PlayerManager& victim) {
    // The victim may report the same contact again, so a character already in the list takes no
    // second hit.
    for (const auto& p : playerList) {
        if (p.get() == &victim) return;
    }
    victim.ReceivedDamage(DamageSource::Weapon(masterId, CommonSkillType::bomb), damage);
    playerList.emplace_back(&victim);
}

void BombAffect::CollisionExit(PlayerManager& victim) {
    bool hit =
        std::any_of(playerList.begin(), playerList.end(), [&](const auto& p) { return p.get() == &victim; });
    if (hit && myCollider) BaseItemSpawned::RemoveFrom(victim, *myCollider);
}

void BombAffect::OnTriggerExit(Collider& other) {
    if (auto* victim = other.gameObject().GetComponentInParent<PlayerManager>()) CollisionExit(*victim);
}

void BombAffect::Despawn() {
    // Done while playerList is still filled: the same collider returns with a later explosion, and
    // a victim still listing it would have it down as handled. Victims destroyed meanwhile are
    // skipped.
    for (auto& p : playerList) {
        if (PlayerManager* victim = p.get(); victim && myCollider)
            BaseItemSpawned::RemoveFrom(*victim, *myCollider);
    }
    playerList.clear();
    if (pool && pool->Despawn(gameObject())) return;
    if (!pool) kestrel::Destroy(gameObject());
}

}  // namespace kestrel
