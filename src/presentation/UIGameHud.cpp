/*
 * Shows rank, rewards, kills and knockout messages during a battle, driven by GameManager events.
 * Start hides the HUD and subscribes; it appears once the camera reports its target, after a short
 * intro if groupBattleUI is linked, and hides again when the game finishes or ends. Visibility
 * goes through the canvas group, so texts keep updating while hidden.
 */
#include "presentation/UIGameHud.h"

#include "battle/GameManager.h"
#include "data/RewardBattleConfig.h"
#include "foundation/GameDataMgr.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "presentation/CameraFollow.h"

#include <exception>

namespace kestrel {

void UIGameHud::Start() {
    SetVisible(false);
    FetchRewards();
    Ref<UIGameHud> self(this);
    if (GameManager* game = GameManager::Of(world())) {
        game->OnRankChange.Add([self](int rank) {
            if (self) self->OnRankChange(rank);
        });
        game->OnKillCountChange.Add([self](int kills) {
            if (self) self->OnKillCountChange(kills);
        });
        game->OnGameFinished.Add([self] {
            if (self) self->SetVisible(false);
        });
        game->OnGameEnd.Add([self] {
            if (self) self->SetVisible(false);
        });
    }
    if (CameraFollow* camera = CameraFollow::Of(world()))
        camera->OnFollowedTarget.Add([self] {
            if (self) self->OnFollowedTarget();
        });
}

void UIGameHud::FetchRewards() {
    // Fetched once and then kept. OnRankChange calls this again in case the data was not available
    // at Start.
    if (rewardBattleConfig) return;
    if (auto* data = world().FindObjectOfType<GameDataMgr>(true))
        rewardBattleConfig = data->rewardBattleConfig.shared();
}

void UIGameHud::SetVisible(bool visible) {
    if (CanvasGroup* group = myCanvas.get()) {
        group->SetAlpha(visible ? 1.0f : 0.0f);
        group->blocksRaycasts = visible;
    }
}

bool UIGameHud::Visible() const {
    const CanvasGroup* group = myCanvas.get();
    // Without a canvas group this is false, as SetVisible then has nothing to act on.
    return group && group->alpha() > 0;
}

void UIGameHud::OnFollowedTarget() {
    RectTransform* group = groupBattleUI.get();
    if (!group) {
        SetVisible(true);
        return;
    }
    TweenSystem& tweens = TweenSystem::Of(world());
    Transform& t = group->transform();
    // The group grows from nothing in 0.2 seconds, holds for 0.5 and shrinks in 0.15, so the HUD
    // appears after 0.85 seconds. Starting at zero scale avoids a flash at full size.
    t.SetLocalScale(glm::vec3(0.0f));
    Ref<UIGameHud> self(this);
    tweens.CreateSequence()
        .Append(tweens.Scale(t, glm::vec3(1.0f), 0.2f))
        .AppendInterval(0.5f)
        .Append(tweens.Scale(t, glm::vec3(0.0f), 0.15f))
        .OnComplete([self] {
            if (self) self->SetVisible(true);
        });
}

void UIGameHud::OnRankChange(int rank) {
    if (Text* text = txtRank.get()) text->SetText(std::to_string(rank));
    FetchRewards();
    // Zero is the fallback: a missing config or a failing lookup is logged, and the HUD then shows
    // 0 trophies and no stars while the rank stays correct.
    int trophies = 0;
    int stars = 0;
    try {
        if (!rewardBattleConfig) throw std::runtime_error("missing battle reward configuration");
        RewardBattleConfig::Reward reward = rewardBattleConfig->GetReward(rank);
        trophies = reward.trophies;
        stars = reward.star;
    } catch (const std::exception& e) {
        Log::Error("[ex] {0}", e.what());
    }
    if (Text* text = txtTrophies.get()) text->SetText(std::to_string(trophies));
    // With 2 stars and three images, the first two turn white and the third becomes transparent.
    for (int i = 0; i < static_cast<int>(starArrayImg.size()); ++i)
        if (Image* star = starArrayImg[i].get()) star->SetColor(i < stars ? Color::White() : Color::Clear());
}

void UIGameHud::ConfirmKill(const std::string& victim) {
    Text* text = txtKillConfirm.get();
    if (!text) return;
    // The name is escaped so that markup characters in it are shown as text.
    text->SetText(victim.empty() ? std::string("Knockout!") : "Knocked out " + RichText::Escape(victim));
    // The previous message faded to alpha 0, so opacity has to be restored for each new one.
    text->SetColor(text->color().WithAlpha(1));
    Transform& t = text->transform();
    TweenSystem& tweens = TweenSystem::Of(world());
    // A second knockout may come while the first message is still animating. The old sequence is
    // registered under the transform and its fade acts on the text, so both targets are cleared
    // before restarting.
    tweens.KillTarget(&t);
    tweens.KillTarget(text);
    t.SetLocalScale(glm::vec3(0.4f));
    // The grow, settle and fade steps take 0.15, 0.1 and 0.25 seconds, 0.5 together; the hold
    // takes the rest, so the message lasts kConfirmSeconds in all. That constant must not be below
    // 0.5.
    tweens.CreateSequence()
        .Append(tweens.Scale(t, glm::vec3(1.15f), 0.15f).SetEase(Ease::OutBack))
        .Append(tweens.Scale(t, glm::vec3(1.0f), 0.1f))
        .AppendInterval(kConfirmSeconds - 0.5f)
        .Append(tweens.Fade(*text, 0.0f, 0.25f))
        .SetTarget(&t);
}

void UIGameHud::OnKillCountChange(int kills) {
    if (Text* text = txtKillCount.get()) text->SetText(std::to_string(kills));
}

}  // namespace kestrel
