#pragma once
// Chihiron's healing on its carrier: `healthPerSecond` for `seconds`, given by the carrier's
// owner once a second and at the end (so the whole effect gives healthPerSecond x seconds,
// rounded, never above the carrier's maximum); a glow shows around it on every client.
#include "combat/BaseAffect.h"

#include <cstdint>

namespace kestrel {

class GameObject;

class HealAffect : public BaseAffect {
public:
    static constexpr float kTickSeconds = 1.0f;

    Ref<GameObject> glow;  // the look, from the pool (template affect_healing)
    float healthPerSecond = 0;
    float totalSeconds = 0;
    float elapsed = 0;
    std::int32_t given = 0;  // counted towards the total, applied or not (a full bar takes none)

    HealAffect(PlayerManager* carrier, float seconds, float perSecond);

    void StartPhase() override;
    void AffectUpdate(float deltaTime) override;
    void EndPhase() override;
    void DisposeAffect() override;

private:
    // Gives what is due for the first `upTo` seconds and not given yet.
    void GiveDue(float upTo);
    void ReturnGlow();
    float nextTick_ = kTickSeconds;
};

}  // namespace kestrel
