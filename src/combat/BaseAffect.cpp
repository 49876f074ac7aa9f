/*
 * Counts down an effect's time and, when it has run out, ends the effect and takes it off its
 * carrier.
 */
#include "combat/BaseAffect.h"

#include "character/PlayerManager.h"
#include "combat/PlayerAffects.h"
#include "platform/base/Log.h"

namespace kestrel {

BaseAffect::BaseAffect(PlayerManager* originPlayer, PlayerManager* destinationPlayer, float seconds)
    : BaseAffect(originPlayer, destinationPlayer, seconds, nullptr) {}

BaseAffect::BaseAffect(PlayerManager* originPlayer, PlayerManager* destinationPlayer, float seconds,
                       std::function<void()> onEnd)
    : origin(originPlayer), destination(destinationPlayer), duration(seconds), OnEndEvent(std::move(onEnd)) {}

bool BaseAffect::UpdateFrame(float deltaTime) {
    // Tested before the time is reduced, so the end comes one call after it runs out: 0.05 s in
    // steps of 0.02 returns true three times, then false.
    if (duration > 0) {
        duration -= deltaTime;
        AffectUpdate(deltaTime);
        return true;
    }
    EndPhase();
    Dispose();
    return false;
}

void BaseAffect::AffectUpdate(float) {
    Log::Info("affect update with origin:{0}-des:{1}-duration:{2}", origin ? origin->PlayerId : 0,
              destination ? destination->PlayerId : 0, duration);
}

void BaseAffect::EndPhase() {
    if (OnEndEvent) OnEndEvent();
}

void BaseAffect::Dispose() {
    // If the carrier is gone there is no list to leave.
    if (PlayerManager* carrier = destination.get()) {
        if (auto* affects = carrier->GetPlayerComponent<PlayerAffects>()) affects->RemoveAffect(this);
    }
}

}  // namespace kestrel
