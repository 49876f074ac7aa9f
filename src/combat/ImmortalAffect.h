#pragma once
// Poker's immortality on its carrier: while it lasts the carrier takes no damage (its owner
// turns every hit away) and a shield shows around it.
#include "combat/BaseAffect.h"

namespace kestrel {

class GameObject;

class ImmortalAffect : public BaseAffect {
public:
    Ref<GameObject> shield;  // the look, from the pool (template affect_immortal)

    ImmortalAffect(PlayerManager* carrier, float seconds);

    void StartPhase() override;
    void AffectUpdate(float deltaTime) override;
    void EndPhase() override;
    void DisposeAffect() override;

private:
    void Release();
    bool held_ = false;
};

}  // namespace kestrel
