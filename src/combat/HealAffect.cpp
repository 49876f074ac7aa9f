/*
 * Heals by running total: each tick works out what is due by then and gives only the part not yet
 * counted, so rounding errors don't add up. StartPhase takes the glow from the pool and
 * AffectUpdate keeps it on the carrier while paying the ticks. EndPhase pays the rest, and both it
 * and DisposeAffect return the glow.
 */
#include "combat/HealAffect.h"

#include "character/PlayerManager.h"
#include "foundation/ObjectPools.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

HealAffect::HealAffect(PlayerManager* carrier, float seconds, float perSecond)
    : BaseAffect(carrier, carrier, seconds), healthPerSecond(perSecond), totalSeconds(seconds) {}

void HealAffect::StartPhase() {
    PlayerManager* carrier = destination.get();
    if (!carrier) return;
    if (ObjectPools* pools = ObjectPools::Of(carrier->world())) {
        if (GameObject* look = pools->SpawnObject(TemplateType::affect_healing, carrier->GetPosition()))
            glow = look->ref();
    }
}

void HealAffect::AffectUpdate(float deltaTime) {
    PlayerManager* carrier = destination.get();
    if (!carrier) return;
    elapsed = std::min(totalSeconds, elapsed + deltaTime);
    if (elapsed >= nextTick_) {
        GiveDue(nextTick_);
        nextTick_ += kTickSeconds;
    }
    if (GameObject* look = glow.get()) look->transform().SetPosition(carrier->GetPosition());
}

void HealAffect::EndPhase() {
    // Settles the full amount whatever ticks have run; DisposeAffect skips this, so an effect cut
    // short gives nothing more.
    elapsed = totalSeconds;
    GiveDue(totalSeconds);
    ReturnGlow();
    BaseAffect::EndPhase();
}

void HealAffect::DisposeAffect() {
    ReturnGlow();
}

void HealAffect::GiveDue(float upTo) {
    PlayerManager* carrier = destination.get();
    // At 2.5 per second the first tick gives 3 (2.5 rounded), the second 5 - 3 = 2.
    const auto due = static_cast<std::int32_t>(std::lround(healthPerSecond * upTo)) - given;
    if (!carrier || due <= 0) return;
    given += due;
    // Only the owner decides health; its copies hear of it (PlayerManager::HealBySkill).
    if (carrier->IsMineNetView()) carrier->HealBySkill(static_cast<std::int16_t>(std::min(due, 32767)));
}

void HealAffect::ReturnGlow() {
    GameObject* look = glow.get();
    // Cleared before the return, so a second call finds nothing to give back.
    glow = Ref<GameObject>();
    if (!look) return;
    if (ObjectPools* pools = ObjectPools::Of(look->world())) pools->DespawnObject(*look);
}

}  // namespace kestrel
