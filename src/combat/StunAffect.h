#pragma once
// A stun: while it lasts the carrier cannot walk, turn or animate and its skill buttons are
// locked; stars float over it. Two stuns run side by side: each one freezes the carrier
// on every frame it lasts.
#include "combat/BaseAffect.h"

namespace kestrel {

class GameObject;

class StunAffect : public BaseAffect {
public:
    Ref<GameObject> transEffStunned;  // the stars, from the pool

    StunAffect(PlayerManager* originPlayer, PlayerManager* destinationPlayer, float seconds);

    void StartPhase() override { AffectUpdate(0); }
    void AffectUpdate(float deltaTime) override;
    void EndPhase() override;
    void DisposeAffect() override;

private:
    void ReturnStars();
};

}  // namespace kestrel
