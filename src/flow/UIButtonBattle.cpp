/*
 * Drives the lobby's battle button through idle, searching and found. OnClickFindMatch starts the
 * network search together with a timer routine. From there a joined room leads to OnMatchFound and
 * the popup, while a cancel or a failed search leads to BackToIdle. The flag searching_ ties these
 * together: it blocks a second search and tells the failure listener whether this button is
 * concerned. Start registers that listener and OnDestroy removes it. Callbacks hold a Ref and test
 * it, because the button may be gone when they fire.
 */
#include "flow/UIButtonBattle.h"

#include "flow/FlowLinks.h"
#include "foundation/KestrelConfig.h"
#include "flow/FlowUI.h"
#include "platform/ui/UIKit.h"
#include "flow/LoadingMgr.h"
#include "flow/MatchFound.h"
#include "flow/NetworkMgr.h"
#include "platform/base/Log.h"
#include "platform/base/NumberFormat.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace kestrel {

UIButtonBattle& UIButtonBattle::Build(RectTransform& parent) {
    Button& button =
        flowui::MakeButton(parent, "BtnBattle", "", {0, 0}, {300, 110}, Color{0.95f, 0.62f, 0.12f, 1});
    RectTransform& root = RectTransform::Of(button.gameObject());
    RectTransform& labelRt = UIKit::Centered(root, "Label", {0, 0}, {280, 70});
    Text& label = UIKit::AddText(labelRt, "BATTLE", 52);
    Text& timer = UIKit::AddText(UIKit::Centered(root, "TxtTimer", {0, -32}, {280, 40}), "00:00", 30);
    timer.SetColor(timer.color().WithAlpha(0));
    Button& cancel =
        flowui::MakeButton(root, "BtnCancle", "X", {170, 50}, {60, 60}, Color{0.75f, 0.2f, 0.2f, 1});

    UIButtonBattle& battle = button.gameObject().AddComponent<UIButtonBattle>();
    battle.btnBattle = button;
    battle.txtLabel = label;
    battle.transLabel = labelRt;
    battle.objCancle = cancel.gameObject().ref();
    battle.btnCancle = cancel;
    battle.txtTimer = timer;
    Ref<UIButtonBattle> self(&battle);
    button.onClick.Add([self] {
        if (self) self->OnClickFindMatch();
    });
    cancel.onClick.Add([self] {
        if (self) self->OnClickCancle();
    });
    // Cancel is hidden until a search runs; Start repeats this together with the label and timer.
    cancel.gameObject().SetActive(false);
    return battle;
}

std::string UIButtonBattle::FormatTimer(int seconds) {
    // Negative input shows as 00:00. For example, 125 seconds give 125 / 60 = 2 and 125 % 60 = 5,
    // so "02:05".
    if (seconds < 0) seconds = 0;
    return NumberFormat::TwoDigits(seconds / 60) + ":" + NumberFormat::TwoDigits(seconds % 60);
}

bool UIButtonBattle::IsInteractable() const {
    return btnBattle && btnBattle->interactable;
}

std::string UIButtonBattle::TimerText() const {
    return txtTimer ? txtTimer->text() : std::string();
}

void UIButtonBattle::Start() {
    if (GameObject* cancel = objCancle.get()) cancel->SetActive(false);
    if (RectTransform* label = transLabel.get()) label->SetAnchoredPosition({0, 0});
    if (Text* timer = txtTimer.get()) timer->SetColor(timer->color().WithAlpha(0));
    KestrelConfig* settings = KestrelConfig::Of(world());
    passFindMatch = settings && settings->PASS_FIND_MATCH;
    if (NetworkMgr* network = NetworkMgr::Of(world())) {
        Ref<UIButtonBattle> self(this);
        failedHandler_ = network->OnSearchFailed.Add([self](const std::string&) {
            // The event reports search failures to all its listeners, so one that arrives while
            // this button is not searching is ignored.
            if (UIButtonBattle* button = self.get(); button && button->searching_) button->BackToIdle(false);
        });
    }
}

void UIButtonBattle::OnDestroy() {
    // Zero means that no listener was added, for instance because there was no NetworkMgr at
    // Start.
    if (failedHandler_)
        if (NetworkMgr* network = NetworkMgr::Of(world())) network->OnSearchFailed.Remove(failedHandler_);
    failedHandler_ = 0;
}

void UIButtonBattle::OnClickFindMatch() {
    NetworkMgr* network = NetworkMgr::Of(world());
    // A click during a search is dropped, so there is never a second timer or request from this
    // button.
    if (!network || searching_) return;
    if (KestrelConfig* settings = KestrelConfig::Of(world())) settings->GAME_MODE = GameMode::BATTLE_OFFLINE;
    FlowLinks& links = FlowLinks::Of(world());
    if (links.logEvent) links.logEvent("CLICK_BATTLE_BUTTON");
    if (Button* button = btnBattle.get()) button->interactable = false;
    // The short path asks for the battle at once: searching_ stays false, and no timer, cancel
    // button or popup appears.
    if (passFindMatch) {
        network->Battle(true);
        return;
    }
    searching_ = true;
    TweenSystem& tweens = TweenSystem::Of(world());
    if (RectTransform* label = transLabel.get()) {
        tweens.Scale(label->transform(), 0.9f, 0.3f);
        tweens.AnchorPosY(*label, kLabelRaisedY, 0.3f);
    }
    pictureEffect = 0.5f;
    if (GameObject* cancel = objCancle.get()) cancel->SetActive(true);
    if (Text* timer = txtTimer.get()) {
        // The text is reset before the fade, so the last search's time or "Found" does not show
        // through.
        timer->SetText(FormatTimer(0));
        tweens.Fade(*timer, 0.75f, 0.15f);
    }
    // Any earlier routine is stopped before its id is overwritten, otherwise it would go on
    // writing to the same text.
    StopTimer();
    timer_ = StartRoutine(CountSearch());
    Ref<UIButtonBattle> self(this);
    network->Battle(false, [self] {
        if (self) self->OnMatchFound();
    });
}

// Runs without an end of its own; StopTimer ends it. It counts waits of one second, not clock
// time, so the display is approximate.
Routine UIButtonBattle::CountSearch() {
    for (int seconds = 0;; ++seconds) {
        if (Text* timer = txtTimer.get()) timer->SetText(FormatTimer(seconds));
        co_await WaitSeconds(1.0f);
    }
}

void UIButtonBattle::StopTimer() {
    if (timer_) StopRoutine(timer_);
    timer_ = 0;
}

void UIButtonBattle::OnMatchFound() {
    // Cleared first, so a search failure reported from now on no longer sends the button back to
    // idle.
    searching_ = false;
    if (Text* timer = txtTimer.get()) timer->SetText("Found");
    StopTimer();
    if (GameObject* cancel = objCancle.get()) cancel->SetActive(false);
    // The closing callback keeps the world and not this button, so the battle loads even if the
    // button is destroyed while the popup is open.
    World* w = &world();
    auto load = [w] {
        if (LoadingMgr* loading = LoadingMgr::Of(*w)) loading->ShowLoadingGameScene();
    };
    // An injected popup takes over completely and has to call load itself, or the battle scene is
    // not loaded.
    if (showMatchFound) {
        showMatchFound(load);
        return;
    }
    MatchFound* popup = w->FindObjectOfType<MatchFound>(true);
    if (!popup) popup = &MatchFound::Build(*w);
    // The popup may be one found in the world from an earlier match; its old listeners are dropped
    // so that closing it starts one load.
    popup->OnClosed.Clear();
    popup->OnClosed.Add(load);
    popup->Show();
}

void UIButtonBattle::OnClickCancle() {
    NetworkMgr* network = NetworkMgr::Of(world());
    // If the network refuses to cancel, the button stays in the searching state and the running
    // search goes on.
    if (!network || !network->CancleFindMatch()) return;
    BackToIdle(true);
}

// Shared end of a cancelled and a failed search: a cancel fades the timer out, a failure hides it
// at once.
void UIButtonBattle::BackToIdle(bool fade) {
    searching_ = false;
    if (GameObject* cancel = objCancle.get()) cancel->SetActive(false);
    StopTimer();
    pictureEffect = 0;
    TweenSystem& tweens = TweenSystem::Of(world());
    if (Text* timer = txtTimer.get()) {
        if (fade)
            tweens.Fade(*timer, 0.0f, 0.1f);
        else
            timer->SetColor(timer->color().WithAlpha(0));
    }
    Ref<UIButtonBattle> self(this);
    if (RectTransform* label = transLabel.get()) {
        // The button becomes usable only when the label is back in place, 0.3 seconds later, so a
        // new search cannot start its raise during the drop.
        tweens.AnchorPosY(*label, 0.0f, 0.3f).OnComplete([self] {
            if (self && self->btnBattle) self->btnBattle->interactable = true;
        });
        tweens.Scale(label->transform(), 1.0f, 0.3f);
    } else if (Button* button = btnBattle.get()) {
        // Without a label there is no tween to wait for, so the button is freed immediately.
        button->interactable = true;
    }
}

}  // namespace kestrel
