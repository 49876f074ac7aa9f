/*
 * Registers each streamed value type in turn and reports whether all of them succeeded.
 */
#include "battle/NetCustomTypes.h"

#include "battle/NetAnimationData.h"
#include "battle/NetBulletData.h"
#include "battle/NetMovermentData.h"
#include "battle/NetSkillData.h"
#include "battle/NetSkillData2.h"
#include "battle/NetSpawnItemDie.h"

namespace kestrel {

bool NetCustomTypes::RegisterAll(TypeRegistry& registry) {
    bool ok = registry.Register<NetMovermentData>();
    // Register stands left of && so that it runs even after an earlier failure; swapped, one
    // failure would skip the remaining types.
    ok = registry.Register<NetAnimationData>() && ok;
    ok = registry.Register<NetSkillData>() && ok;
    ok = registry.Register<NetBulletData>() && ok;
    ok = registry.Register<NetSkillData2>() && ok;
    ok = registry.Register<NetSpawnItemDie>() && ok;
    return ok;
}

}  // namespace kestrel
