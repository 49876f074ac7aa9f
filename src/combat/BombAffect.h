#pragma once
// The bomb's explosion: 0.3 s quiet, then 0.3 s in which every character inside its sphere
// (except the thrower) takes the full damage once, then 1 s fading before it returns to
// the pool.
#include "character/IDamageDealer.h"
#include "foundation/IItemPool.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <cstdint>
#include <vector>

namespace kestrel {

class AudioSource;
class GameObject;
class ObjectPool;
class PlayerManager;
class SphereCollider;

class BombAffect : public Component, public IDamageDealer, public IItemPool {
public:
    static constexpr float DELAY_SOUND_FX = 0.3f;
    static constexpr float kDamageSeconds = 0.3f;
    static constexpr float kFadeSeconds = 1.0f;

    std::int16_t damage = 0;
    std::int16_t masterId = 0;
    Ref<SphereCollider> myCollider;  // trigger tagged "DealDamage"; radius 0.5 before scaling
    Ref<AudioSource> audioSource;
    std::vector<Ref<PlayerManager>> playerList;  // hit by this explosion
    Ref<GameObject> mineEffectObj;   // the local player's own explosion
    Ref<GameObject> otherEffectObj;  // everybody else's
    ObjectPool* pool = nullptr;

    void SetUp(std::int16_t thrower, float radius, std::int16_t explosionDamage);
    void Despawn();

    std::int16_t GetMasterId() const override { return masterId; }
    void DealDamage(PlayerManager& victim) override;
    void CollisionExit(PlayerManager& victim) override;
    void CachePool(ObjectPool& objectPool) override { pool = &objectPool; }

    void Awake() override;
    void OnTriggerExit(class Collider& other) override;

private:
    Routine Sequence(bool mine);
};

}  // namespace kestrel
