#include "presentation/UIGameMgr.h"

#include "battle/GameManager.h"
#include "platform/base/NumberFormat.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "presentation/UIGetReady.h"

#include <cmath>

namespace kestrel {

std::string UIGameMgr::FormatPlayTime(float seconds) {
    if (!(seconds > 0)) seconds = 0;
    auto minutes = static_cast<std::int64_t>(seconds / 60);
    int rest = RoundHalfToEven(std::fmod(static_cast<double>(seconds), 60.0));
    return NumberFormat::TwoDigits(minutes) + ":" + NumberFormat::TwoDigits(rest);
}

void UIGameMgr::Start() {
    if (!gameManager) gameManager = GameManager::Of(world());
    if (GameManager* game = gameManager.get())
        game->OnGameStart.Add([self = Ref<UIGameMgr>(this)](bool) {
            if (self) self->OnGameStart();
        });
    if (uiGetReady) counting_ = StartRoutine(CountWaiting());
}

Routine UIGameMgr::CountWaiting() {
    int limit = uiGetReady ? uiGetReady->secondTimeStart : 0;
    for (int second = 0; second <= limit; ++second) {
        if (UIGetReady* panel = uiGetReady.get()) panel->ShowSeconds(second);
        if (second < limit) co_await WaitSeconds(1.0f);
    }
}

void UIGameMgr::OnGameStart() {
    if (counting_) StopRoutine(counting_);
    counting_ = 0;
    if (UIGetReady* panel = uiGetReady.get()) ::kestrel::Destroy(panel->gameObject());
    uiGetReady = Ref<UIGetReady>();
}

void UIGameMgr::Update() {
    GameManager* game = gameManager.get();
    Text* clock = txtTimePlay.get();
    if (game && clock) clock->SetText(FormatPlayTime(game->TimePlay()));
}

void UIGameMgr::ShowGameOver(int rank, IBattleCharacter* killer) {
    if (showGameOver) showGameOver(rank, killer);
}

void UIGameMgr::ShowGameWin(HeroType hero) {
    if (showGameWin) showGameWin(hero);
}

}  // namespace kestrel
