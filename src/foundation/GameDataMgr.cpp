/*
 * Runs the set-up hooks of the content tables in a fixed order, once for lookups and separately
 * for account data.
 */
#include "foundation/GameDataMgr.h"

#include "foundation/Util.h"

#include <exception>

namespace kestrel {

void GameDataMgr::Initiate() {
    if (!IsInstance()) return;
    privateSkill.Initiate();
    heroesData.Initiate();
    heroesStats.Initiate();
    itemConfigs.Initiate();
    if (imageConfigs) imageConfigs->InitDic();
    // A failure here is logged and start-up goes on; an exception from the earlier tables leaves
    // Initiate.
    try {
        rewardBattleConfig.Initiate();
    } catch (const std::exception& e) {
        Util::Loged(e);
    } catch (...) {
        Util::Loged(std::current_exception());
    }
}

void GameDataMgr::InitiateData() {
    if (!IsInstance()) return;
    LeagueConfigs.InitiateData();
    MasteryConfigs.InitiateData();
    BoxConfigs.InitiateData();
    heroesData.InitiateData();
}

}  // namespace kestrel
