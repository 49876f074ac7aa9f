#pragma once
// The battle scene's UI manager: the waiting panel's count until the battle starts, the play
// clock, and the result screens (made by whoever provides them).
#include "foundation/HeroType.h"
#include "foundation/SingletonComponent.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <functional>
#include <string>

namespace kestrel {

class GameManager;
class IBattleCharacter;
class Text;
class UIGetReady;

class UIGameMgr : public SingletonComponent<UIGameMgr> {
public:
    // The result screens (defeat with the rank and the killer, or victory with the hero).
    std::function<void(int rank, IBattleCharacter* killer)> showGameOver;
    std::function<void(HeroType hero)> showGameWin;
    Ref<UIGetReady> uiGetReady;
    Ref<GameManager> gameManager;
    Ref<Text> txtTimePlay;

    // "{0:00}:{1:00}": whole minutes, then the seconds of the minute rounded to a whole number.
    static std::string FormatPlayTime(float seconds);

    void ShowGameOver(int rank, IBattleCharacter* killer);
    void ShowGameWin(HeroType hero);

    void Start() override;
    void Update() override;

private:
    Routine CountWaiting();
    void OnGameStart();
    RoutineId counting_ = 0;
};

}  // namespace kestrel
