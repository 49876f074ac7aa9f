#pragma once
// A timed effect carried by a character (the stun). Each frame its carrier's PlayerAffects
// calls UpdateFrame; when its time is up it ends (EndPhase, then OnEndEvent) and leaves
// the list.
#include "platform/core/Ref.h"

#include <functional>

namespace kestrel {

class PlayerManager;

class BaseAffect {
public:
    Ref<PlayerManager> origin;       // who caused it
    Ref<PlayerManager> destination;  // who carries it
    float duration = 0;              // seconds left
    std::function<void()> OnEndEvent;

    BaseAffect(PlayerManager* originPlayer, PlayerManager* destinationPlayer, float seconds);
    BaseAffect(PlayerManager* originPlayer, PlayerManager* destinationPlayer, float seconds,
               std::function<void()> onEnd);
    virtual ~BaseAffect() = default;

    virtual void StartPhase() {}
    // False once the effect has ended (and left its carrier's list).
    virtual bool UpdateFrame(float deltaTime);
    virtual void AffectUpdate(float deltaTime);
    virtual void EndPhase();
    // Cleared without ending (death).
    virtual void DisposeAffect() {}
    // Leaves the carrier's list.
    void Dispose();
};

}  // namespace kestrel
