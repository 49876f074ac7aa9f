/*
 * Owns a character's running effects and drives them from Update. An effect that leaves the list
 * is parked in removed_ rather than freed at once, because it may still be in the middle of its
 * own call; Update empties that list at its end, and death empties it too.
 */
#include "combat/PlayerAffects.h"

#include "character/CharacterLinks.h"
#include "character/PlayerManager.h"
#include "combat/StunAffect.h"
#include "platform/core/World.h"

#include <algorithm>

namespace kestrel {

void PlayerAffects::AddNewAffect(std::unique_ptr<BaseAffect> affect) {
    if (!affect) return;
    BaseAffect* added = affect.get();
    listAffects.push_back(std::move(affect));
    // Started only once it is in the list, so it can already be found and removed from within
    // StartPhase.
    added->StartPhase();
}

void PlayerAffects::RemoveAffect(BaseAffect* affect) {
    auto it = std::find_if(listAffects.begin(), listAffects.end(), [&](const auto& a) { return a.get() == affect; });
    if (it == listAffects.end()) return;
    removed_.push_back(std::move(*it));
    listAffects.erase(it);
}

void PlayerAffects::ClearAllAffects() {
    // Effects are disposed of here, not ended, so their EndPhase does not run.
    for (auto& affect : listAffects) affect->DisposeAffect();
    for (auto& affect : listAffects) removed_.push_back(std::move(affect));
    listAffects.clear();
}

void PlayerAffects::Stunned(std::int16_t originId, float duration) {
    PlayerManager* victim = PlayerMgr();
    if (!victim) return;
    auto& getPlayer = CharacterLinks::Of(world()).getPlayer;
    PlayerManager* origin = getPlayer ? getPlayer(originId) : nullptr;
    AddNewAffect(std::make_unique<StunAffect>(origin, victim, duration));
}

void PlayerAffects::OnPlayerDead() {
    ClearAllAffects();
    removed_.clear();
    BasePlayerComponent::OnPlayerDead();
}

void PlayerAffects::Update() {
    const float dt = world().time().deltaTime;
    // Works on a copy, since an update may add or remove effects; those added now get their first
    // update next frame.
    std::vector<BaseAffect*> current;
    for (auto& affect : listAffects) current.push_back(affect.get());
    for (BaseAffect* affect : current) {
        // An earlier effect's update may have removed this one.
        bool present = std::any_of(listAffects.begin(), listAffects.end(), [&](const auto& a) { return a.get() == affect; });
        if (present && !affect->UpdateFrame(dt)) RemoveAffect(affect);
    }
    removed_.clear();
}

}  // namespace kestrel
