/*
 * Ties a part to its character's manager: by name in the manager's registry, and by a subscription
 * to its death event. Linking and enabling may come in either order, since whichever happens
 * second does the registering.
 */
#include "character/BasePlayerComponent.h"

#include "character/PlayerManager.h"
#include "foundation/TypeName.h"

#include <typeinfo>

namespace kestrel {

void BasePlayerComponent::SetPlayerMgr(PlayerManager* manager) {
    playerMgr = Ref<PlayerManager>(manager);
    if (manager && isActiveAndEnabled()) manager->AddPlayerComponentNamed(ReadableTypeName(typeid(*this)), this);
}

PlayerManager* BasePlayerComponent::PlayerMgr() const { return playerMgr.get(); }

void BasePlayerComponent::OnEnable() {
    if (PlayerManager* manager = playerMgr.get()) {
        manager->AddPlayerComponentNamed(ReadableTypeName(typeid(*this)), this);
    }
}

void BasePlayerComponent::OnInitiate(PlayerManager& manager) {
    // A repeated call stops here, so one death does not run OnPlayerDead twice.
    if (subscribed_) return;
    subscribed_ = true;
    playerMgr = Ref<PlayerManager>(&manager);
    // The handler keeps a checked handle, not a bare this, because the part may be gone when the
    // death is raised.
    Ref<BasePlayerComponent> self(this);
    manager.OnDeadEvent.Add([self] {
        if (BasePlayerComponent* part = self.get()) part->OnPlayerDead();
    });
}

void BasePlayerComponent::OnPlayerDead() { SetEnabled(false); }

}  // namespace kestrel
