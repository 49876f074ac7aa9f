#pragma once
// Base of every part of a character. The hero's template links each part to its
// PlayerManager (SetPlayerMgr) before the object wakes; an enabled part then registers
// itself in the manager's registry under its class name. OnInitiate runs once, when the
// character is initiated, and subscribes OnPlayerDead to the character's death; by default
// a part switches itself off when its character dies. When the character's view changes
// hands (a bot taken over by a new master), OnOwnerChanged tells every part.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class PlayerManager;

class BasePlayerComponent : public Component {
public:
    Ref<PlayerManager> playerMgr;
    bool isInitiate = false;

    // Links the part to its character (registering it at once when it is already enabled).
    void SetPlayerMgr(PlayerManager* manager);
    PlayerManager* PlayerMgr() const;

    virtual void OnInitiate(PlayerManager& manager);
    virtual void OnPlayerDead();
    // The character's view was handed over and this client now controls it, or no longer
    // does (manager.IsMine tells which). Parts that cache the owner's role refresh it here.
    virtual void OnOwnerChanged(PlayerManager&) {}

    void OnEnable() override;

private:
    bool subscribed_ = false;
};

}  // namespace kestrel
