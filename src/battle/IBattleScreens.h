#pragma once
// Controls, camera, HUD screens and music as the conductor drives them; found in the scene,
// optional (a headless battle runs without one).
#include "battle/IBattleCharacter.h"
#include "foundation/HeroType.h"

#include <string>

namespace kestrel {

class IBattleScreens {
public:
    virtual ~IBattleScreens() = default;
    virtual void SetTouchInput(bool enabled) = 0;
    // The local player's own character: controls, camera and minimap follow it.
    virtual void BindLocalCharacter(IBattleCharacter& character) = 0;
    // The camera follows another character (the killer of the local player).
    virtual void Spectate(IBattleCharacter& character) = 0;
    virtual void ShowDefeat(int rank, IBattleCharacter* killer) = 0;
    virtual void ShowVictory(HeroType hero) = 0;
    virtual void PushKill(const std::string& killerName, const std::string& dierName) = 0;
    // The same death with the characters themselves, so the feed can show how the killer
    // fought (`killer` is null when it has left the map since; `killerName` is its name either
    // way); by default only the names go on to PushKill.
    virtual void PushKillBy(IBattleCharacter* killer, const std::string& killerName, IBattleCharacter& dier) {
        (void)killer;
        PushKill(killerName, dier.BattleDisplayName());
    }
    virtual void PlayBattleMusic() = 0;
    virtual void HideLoading() = 0;
};

}  // namespace kestrel
