/*
 * Passes the battle's defeat and victory to UIGameOver and hides the loading screen when the world
 * has one; every other screen call does nothing.
 */
#include "flow/FlowBattleScreens.h"

#include "flow/LoadingMgr.h"
#include "flow/UIGameOver.h"

namespace kestrel {

void FlowBattleScreens::ShowDefeat(int rank, IBattleCharacter* killer) {
    UIGameOver::ShowDefeat(world(), rank, killer);
}

void FlowBattleScreens::ShowVictory(HeroType hero) {
    UIGameOver::ShowVictory(world(), hero);
}

void FlowBattleScreens::HideLoading() {
    if (LoadingMgr* loading = LoadingMgr::Of(world())) loading->HideLoading();
}

}  // namespace kestrel
