/*
 * Holds one count of damage immunity on the carrier for as long as the effect runs, with a pooled
 * shield that follows it. StartPhase takes both; EndPhase and DisposeAffect give both back through
 * Release, whichever way the effect ends.
 */
#include "combat/ImmortalAffect.h"

#include "character/PlayerManager.h"
#include "foundation/ObjectPools.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace kestrel {

ImmortalAffect::ImmortalAffect(PlayerManager* carrier, float seconds)
    : BaseAffect(carrier, carrier, seconds) {}

void ImmortalAffect::StartPhase() {
    PlayerManager* carrier = destination.get();
    if (!carrier) return;
    carrier->AddDamageImmunity(1);
    held_ = true;
    if (ObjectPools* pools = ObjectPools::Of(carrier->world())) {
        if (GameObject* look = pools->SpawnObject(TemplateType::affect_immortal, carrier->GetPosition())) {
            shield = look->ref();
        }
    }
}

void ImmortalAffect::AffectUpdate(float) {
    PlayerManager* carrier = destination.get();
    if (GameObject* look = shield.get(); look && carrier)
        look->transform().SetPosition(carrier->GetPosition());
}

void ImmortalAffect::EndPhase() {
    Release();
    BaseAffect::EndPhase();
}

void ImmortalAffect::DisposeAffect() {
    Release();
}

void ImmortalAffect::Release() {
    // The flag pairs each +1 with a single -1: Release does nothing more on a second call, or if
    // StartPhase found no carrier.
    if (held_) {
        held_ = false;
        if (PlayerManager* carrier = destination.get()) carrier->AddDamageImmunity(-1);
    }
    // The shield goes back to the pool even when the carrier is already gone.
    GameObject* look = shield.get();
    shield = Ref<GameObject>();
    if (!look) return;
    if (ObjectPools* pools = ObjectPools::Of(look->world())) pools->DespawnObject(*look);
}

}  // namespace kestrel
