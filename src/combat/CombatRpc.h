#pragma once
// The remote calls of the weapons and skills. Their handlers live on the character's root
// object, beside its network view, and register there as call targets.
#include "platform/core/GameObject.h"
#include "platform/realtime/NetworkView.h"

namespace kestrel {

class RealtimeClient;

class CombatRpc {
public:
    // Registers every weapon and skill call with a client's registry; once per client,
    // before characters exist (beside PlayerManager::RegisterRpcs).
    static void RegisterAll(RealtimeClient& client);

    // Makes `handler` a call target of the network view on its object.
    template <class C>
    static void Attach(C* handler) {
        GameObject& object = handler->gameObject();
        NetworkView* view = object.GetComponent<NetworkView>();
        if (!view) view = &object.AddComponent<NetworkView>();
        view->AddRpcTarget(handler);
    }
};

}  // namespace kestrel
