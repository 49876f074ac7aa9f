/*
 * Registers the remote calls of the eleven weapon and skill handlers with a client's registry.
 */
#include "combat/CombatRpc.h"

#include "combat/BoomSkillHandler.h"
#include "combat/BullSkillHandle.h"
#include "combat/CocoSkillHandle.h"
#include "combat/DashSkillHandle.h"
#include "combat/HealSkillHandler.h"
#include "combat/ImmortalSkillHandler.h"
#include "combat/LongGunSkillHandler.h"
#include "combat/ShortGunSkillHandler.h"
#include "combat/SmashLongSkillHandle.h"
#include "combat/SmashSkillHandler.h"
#include "combat/SpraySkillHandle.h"
#include "platform/net/RealtimeClient.h"

namespace kestrel {

// This only ties call names to methods; the receiving objects are added by Attach. A new handler
// with remote calls needs a line here too, or its call names have no method behind them.
void CombatRpc::RegisterAll(RealtimeClient& client) {
    RpcRegistry& r = client.rpcs();
    BoomSkillHandler::RegisterRpcs(r);
    LongGunSkillHandler::RegisterRpcs(r);
    ShortGunSkillHandler::RegisterRpcs(r);
    DashSkillHandle::RegisterRpcs(r);
    BullSkillHandle::RegisterRpcs(r);
    CocoSkillHandle::RegisterRpcs(r);
    SmashLongSkillHandle::RegisterRpcs(r);
    SpraySkillHandle::RegisterRpcs(r);
    SmashSkillHandler::RegisterRpcs(r);
    ImmortalSkillHandler::RegisterRpcs(r);
    HealSkillHandler::RegisterRpcs(r);
}

}  // namespace kestrel
