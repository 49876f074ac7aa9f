/*
 * Runs the battle scene's texts around the start and end of a game. Start subscribes to the game's
 * start event and launches a routine that counts waited seconds into the waiting panel; the start
 * event stops that routine through counting_ and destroys the panel. Update redraws the play
 * clock, and the result calls pass straight to callbacks set from outside, doing nothing when one
 * is empty.
 */
#include "presentation/UIGameMgr.h"

#include "battle/GameManager.h"
#include "platform/base/NumberFormat.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "presentation/UIGetReady.h"

#include <cmath>

namespace kestrel {

std::string UIGameMgr::FormatPlayTime(float seconds) {
    // Written as a negated test so that NaN, like a negative time, becomes 0.
    if (!(seconds > 0)) seconds = 0;
    // A clock shows whole elapsed seconds: 59.7 s is still "00:59".
    auto whole = static_cast<std::int64_t>(std::floor(static_cast<double>(seconds)));
    // For example 125.9 s floors to 125, which splits into 2 and 5.
    return NumberFormat::TwoDigits(whole / 60) + ":" + NumberFormat::TwoDigits(static_cast<int>(whole % 60));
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
        // No wait follows the last number: a limit of 30 shows 0 to 30 in 30 seconds.
        if (second < limit) co_await WaitSeconds(1.0f);
    }
}

void UIGameMgr::OnGameStart() {
    if (counting_) StopRoutine(counting_);
    // Zero means no count is running, so another start event skips the stop.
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
