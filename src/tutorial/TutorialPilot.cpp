/*
 * Plays the first run by itself, looking at the screen once per frame, and records the tutorial
 * steps it passes. AfterFrame follows the stored step, keeps a time limit for each one and hands
 * over to Act, which presses what a player would press next. Act goes mainly by the open screen
 * and scene, so few flags have to be kept. A wait is just a return: the next frame looks again. A
 * failure stops the presses for good.
 */
#include "tutorial/TutorialPilot.h"

#include "flow/FlowUI.h"
#include "flow/LoadingMgr.h"
#include "flow/NetworkMgr.h"
#include "flow/UIGameOver.h"
#include "foundation/Constant.h"
#include "foundation/EnumNames.h"
#include "foundation/TutorialContant.h"
#include "lobby/boxes/PopupOpenBox.h"
#include "lobby/framework/UIManager.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UISystem.h"
#include "tutorial/GameSceneTutorial.h"
#include "tutorial/LobbyHints.h"
#include "tutorial/NameInput.h"
#include "tutorial/TrainingPilot.h"
#include "tutorial/TutorialEnd.h"
#include "tutorial/TutorialUtils.h"
#include "tutorial/UIChooseHeroTutorial.h"
#include "tutorial/UITutorial.h"

namespace kestrel {

namespace {
// A loading screen still shown counts as not ready even when loading is done. Without a LoadingMgr
// there is nothing to wait for.
bool Ready(World& world) {
    LoadingMgr* loading = LoadingMgr::Of(world);
    return !loading || (!loading->IsLoading() && !loading->IsShown());
}

bool PressIfThere(World& world, const std::string& path) {
    UISystem& ui = UISystem::Of(world);
    GameObject* object = ui.Find(path);
    // Screens may still be on their way, so a missing or inactive target is no failure; a later
    // frame can try again.
    if (!object || !object->activeInHierarchy()) return false;
    return ui.Press(path);
}
}  // namespace

void TutorialPilot::Fail(std::string problem) {
    problem_ = std::move(problem);
    Log::Error("first run: {0}", problem_);
}

nlohmann::json TutorialPilot::Report() const {
    nlohmann::json steps = nlohmann::json::array();
    for (int step : steps_) steps.push_back({{"step", step}, {"name", TutorialUtils::StepName(step)}});
    return {{"steps", steps}};
}

bool TutorialPilot::AfterFrame(World& world) {
    const int step = TutorialUtils::GetTutorialStep(world);
    if (!started_) {
        started_ = true;
        lastStep_ = step;
        stepStart_ = world.time().time;
        // A tutorial finished before the run ends it on the first frame, with no starting step
        // recorded.
        if (TutorialContant::IsFinished(step)) {
            over_ = true;
        } else {
            steps_.push_back(step);
        }
    }
    // Subscribed after the starting step was recorded, so saved steps follow it in order. The
    // handler holds this, so the pilot must live as long as the event can fire.
    if (!subscribed_) {
        subscribed_ = true;
        // Steps stored by the tutorial itself are seen even when two come in one frame.
        world.GetOrAddService<TutorialSteps>().saved.Add([this](int saved) {
            if (!over_ && (steps_.empty() || steps_.back() != saved))
                steps_.push_back(saved);
            else if (over_ && saved == TutorialContant::STEP_END && steps_.back() != saved)
                steps_.push_back(saved);
        });
    }
    if (step != lastStep_) {
        // The handler may have recorded the step already; the test keeps it from appearing twice
        // in a row.
        if (steps_.empty() || steps_.back() != step) steps_.push_back(step);
        lastStep_ = step;
        stepStart_ = world.time().time;
        nameTyped_ = continued_ = wentHome_ = false;
    }
    if (over_ || !problem_.empty()) return over_;
    // Counts game time since the step last changed, so a long run passes as long as each step
    // moves on.
    if (world.time().time - stepStart_ > options_.stepSeconds) {
        Fail(std::string("stuck at tutorial step ") + std::to_string(step) + " (" +
             TutorialUtils::StepName(step) + ")");
        return false;
    }
    Act(world, step);
    return over_;
}

void TutorialPilot::Act(World& world, int step) {
    const std::string& scene = world.scenes().activeScene().name();
    // The name screen, wherever it is shown.
    if (TutorialEnd* end = TutorialEnd::Of(world); end && !end->IsClosing()) {
        // The name screen outlives scene changes, so it is dealt with before the scene branches.
        // Once it is closing, those take over.
        if (!end->IsShown() || !Ready(world)) return;
        if (NameInput* input = end->inputName.get(); input && !nameTyped_) {
            input->SetText(options_.name);
            nameTyped_ = true;
            // Read right after typing, so a refused name fails at once with its reason instead of
            // as a time-out.
            if (!end->ErrorShown().empty()) {
                Fail("the name \"" + options_.name + "\" is refused: " + end->ErrorShown());
                return;
            }
        }
        PressIfThere(world, "TutorialEnd/Panel/BtnContinue");
        return;
    }
    if (scene == Constant::SCENE_GAME_TUTORIAL) {
        // The training is played by following its hints.
        if (GameSceneTutorial* training = GameSceneTutorial::Of(world);
            training && !training->gameObject().GetComponent<TrainingPilot>())
            training->gameObject().AddComponent<TrainingPilot>();
        return;
    }
    if (scene == Constant::SCENE_MENU_TUTORIAL) {
        if (!Ready(world)) return;
        UITutorial* lobby = UITutorial::Of(world);
        if (!lobby) return;
        if (UIChooseHeroTutorial* chooser = lobby->uiChooseHero.get();
            chooser && chooser->gameObject().activeInHierarchy()) {
            // Picking and confirming take separate frames: Confirm is pressed only once the
            // chooser reports the wanted hero.
            if (chooser->Selected() != options_.hero) {
                const std::string card =
                    std::string(UITutorial::kCanvas) + "/ChooseHero/Hero" + ToString(options_.hero);
                if (!UISystem::Of(world).Find(card)) {
                    Fail(std::string(ToString(options_.hero)) + " is not offered at the hero choice");
                    return;
                }
                PressIfThere(world, card);
                return;
            }
            PressIfThere(world, std::string(UITutorial::kCanvas) + "/ChooseHero/BtnConfirm");
            return;
        }
        NetworkMgr* network = NetworkMgr::Of(world);
        // Act comes here every frame, so a running search or a joined room must hold back another
        // press.
        if (lobby->BattleHintShown() && (!network || (!network->IsSearching() && !network->IsJoinedRoom())))
            PressIfThere(world, std::string(UITutorial::kCanvas) + "/BattleArea");
        return;
    }
    if (UIGameOver* result = UIGameOver::Of(world)) {
        if (result->gameMode != GameMode::BATTLE_TUTORIAL) return;
        // Two presses, each remembered only if Tap succeeds: first Continue, then Home when the
        // rewards are shown.
        if (!continued_ && result->isRegisterSuccess && result->btnContinue) {
            continued_ = flowui::Tap(world, result->btnContinue->gameObject());
            return;
        }
        LoadingMgr* loading = LoadingMgr::Of(world);
        // Unlike in Ready, a missing LoadingMgr holds the press back.
        if (continued_ && !wentHome_ && result->RewardsShown() && loading && loading->IsLoadingDone() &&
            result->btnHome)
            wentHome_ = flowui::Tap(world, result->btnHome->gameObject());
        return;
    }
    if (scene == Constant::SCENE_MENU) {
        if (!Ready(world)) return;
        // A popup the last hint opened comes first: the box's opening is tapped through as a
        // player looks at each card, any other popup is closed.
        if (UIManager* lobby = world.FindObjectOfType<UIManager>()) {
            if (auto* box = world.FindObjectOfType<PopupOpenBox>(); box && box->IsShown()) {
                popupWait_ += world.time().deltaTime;
                if (popupWait_ < kPopupTapSeconds) return;
                bool tapped = false;
                if (box->stage() == PopupOpenBox::Stage::Box) tapped = box->PressOpen();
                if (box->stage() == PopupOpenBox::Stage::Rewards) tapped = box->PressReward();
                if (box->stage() == PopupOpenBox::Stage::Summary) tapped = box->PressBack();
                // Only a tap that worked restarts the wait; a refused one is tried again in the
                // next frame.
                if (tapped) popupWait_ = 0;
                return;
            }
            for (const auto& [type, popup] : lobby->dicPopup) {
                if (popup && popup->IsShown()) {
                    // One popup a frame: the loop is left at once, so the map is not walked on
                    // after HidePopup.
                    lobby->HidePopup(type);
                    return;
                }
            }
        }
        LobbyHints* hints = LobbyHints::Of(world);
        // From STEP_BATTLE_2 on, the pilot only has to get back to the lobby. While BackPath names
        // a way, the arrow is followed below; once it is empty and the target is found, the run is
        // over.
        if (step >= TutorialContant::STEP_BATTLE_2 && (!hints || hints->BackPath().empty())) {
            // The battle button is the session's own first press.
            if (!hints || hints->TargetFound()) over_ = true;
            return;
        }
        // Where the hint's arrow points: a button of the step, or back to the lobby. A request
        // on its way (a claim, an upgrade) is waited for as a player waits for its answer.
        if (hints && hints->Target()) {
            pressWait_ += world.time().deltaTime;
            if (pressWait_ < kPressSeconds) return;
            // Reset before the tap, so a failed one also waits the full kPressSeconds again.
            pressWait_ = 0;
            flowui::Tap(world, hints->Target()->gameObject());
        }
    }
}

}  // namespace kestrel
