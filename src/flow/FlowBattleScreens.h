#pragma once
// The battle's screens where no window draws them: the result screen and the loading screen
// only (controls, camera and music have nobody to serve headless).
#include "battle/IBattleScreens.h"
#include "platform/core/Component.h"

namespace kestrel {

class FlowBattleScreens : public Component, public IBattleScreens {
public:
    void SetTouchInput(bool) override {}
    void BindLocalCharacter(IBattleCharacter&) override {}
    void Spectate(IBattleCharacter&) override {}
    void ShowDefeat(int rank, IBattleCharacter* killer) override;
    void ShowVictory(HeroType hero) override;
    void PushKill(const std::string&, const std::string&) override {}
    void PlayBattleMusic() override {}
    void HideLoading() override;
};

}  // namespace kestrel
