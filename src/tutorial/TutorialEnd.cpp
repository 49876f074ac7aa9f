/*
 * Builds the name screen in code and runs it from fade-in to fade-out. Show creates the widgets
 * and wires their events, Start stores the progress and fades in, OnShown opens the screen for
 * input, and OnContinue stores the name and fades out to Close. shown_ and closing_ bound the time
 * in which Continue is accepted. Callbacks hold a Ref and test it, since the screen may be gone
 * when they fire.
 */
#include "tutorial/TutorialEnd.h"

#include "data/DisplayNameRules.h"
#include "flow/FlowUI.h"
#include "flow/NetworkMgr.h"
#include "foundation/Constant.h"
#include "foundation/EnumNames.h"
#include "foundation/TutorialContant.h"
#include "gameserver/UIDataMgr.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "tutorial/NameInput.h"
#include "tutorial/TutorialUtils.h"

namespace kestrel {

namespace {
template <class T>
T* Registered(World& world) {
    // An empty slot gives null, which the caller must test. The cast is unchecked, so the slot of
    // T has to hold a T.
    return static_cast<T*>(world.SingletonSlot(typeid(T)).get());
}
}  // namespace

TutorialEnd* TutorialEnd::Of(World& world) {
    return world.FindObjectOfType<TutorialEnd>(true);
}

TutorialEnd& TutorialEnd::Show(World& world, bool fromTraining) {
    // A second call builds nothing: its fromTraining is ignored and the open screen keeps its own.
    if (TutorialEnd* open = Of(world)) return *open;
    using namespace UIKit;
    RectTransform& root = flowui::Canvas(world, "TutorialEnd", kSortingOrder);
    GameObject& object = root.gameObject();
    CanvasGroup& group = object.AddComponent<CanvasGroup>();
    AddImage(Stretch(root, "Background"), Color{0.05f, 0.07f, 0.12f, 0.94f});
    RectTransform& panel = Child(root, "Panel", {0.5f, 0.5f}, {0, 0}, {900, 620});
    AddImage(panel, Color{0.13f, 0.17f, 0.28f, 1});
    AddText(Child(panel, "Title", {0.5f, 1}, {0, -40}, {860, 80}), "Well done! What is your name?", 46,
            Color{1.0f, 0.82f, 0.25f, 1});
    Text& hero = AddText(Child(panel, "TxtHero", {0.5f, 1}, {0, -130}, {860, 50}), "", 32);
    RectTransform& field = Child(panel, "InputName", {0.5f, 0.5f}, {0, 20}, {620, 90});
    AddImage(field, Color{0.03f, 0.04f, 0.08f, 1});
    Text& typed = AddText(Stretch(field, "Text", 16), "", 40);
    NameInput& input = field.gameObject().AddComponent<NameInput>();
    input.label = typed;
    RectTransform& errorRt = Child(panel, "TxtError", {0.5f, 0.5f}, {0, -70}, {860, 50});
    CanvasGroup& errorGroup = errorRt.gameObject().AddComponent<CanvasGroup>();
    errorGroup.SetAlpha(0);
    Text& error = AddText(errorRt, "", 32, Color{1.0f, 0.42f, 0.35f, 1});
    Button& next = AddButton(Child(panel, "BtnContinue", {0.5f, 0}, {0, 50}, {360, 100}), "Continue",
                             Color{0.2f, 0.62f, 0.3f, 1}, 40);

    TutorialEnd& screen = object.AddComponent<TutorialEnd>();
    screen.txtError = error;
    screen.errorGroup = errorGroup;
    screen.btnContinue = next;
    screen.inputName = input;
    screen.canvasGroup = group;
    screen.txtHero = hero;
    screen.fromTraining_ = fromTraining;
    Ref<TutorialEnd> self(&screen);
    input.onValueChanged.Add([self](const std::string& text) {
        if (self) self->OnEdit(text);
    });
    next.onClick.Add([self] {
        if (self) self->OnContinue();
    });
    next.interactable = false;
    // OnShown may load another scene while this screen is up, and a plain scene object would go
    // with the old scene.
    world.scenes().DontDestroyOnLoad(object);
    return screen;
}

std::string TutorialEnd::CheckName(const std::string& text) {
    return DisplayNameRules::Check(text);
}

void TutorialEnd::Start() {
    World& w = world();
    // Only raises the stored step, so a player who is already further on is not set back.
    if (TutorialUtils::GetTutorialStep(w) < TutorialContant::STEP_TRAINING_DONE)
        TutorialUtils::SaveStep(w, TutorialContant::STEP_TRAINING_DONE);
    if (Text* hero = txtHero.get())
        hero->SetText("Your hero: " + std::string(ToString(TutorialUtils::GetHeroTutorial(w))));
    if (NameInput* input = inputName.get(); input && TutorialUtils::HasTutorialName(w))
        input->SetText(TutorialUtils::GetTutorialName(w));
    CanvasGroup* group = canvasGroup.get();
    if (!group) {
        OnShown();
        return;
    }
    group->SetAlpha(0);
    Ref<TutorialEnd> self(this);
    TweenSystem::Of(w).Fade(*group, 1.0f, 0.4f).OnComplete([self] {
        if (self) self->OnShown();
    });
}

void TutorialEnd::OnShown() {
    shown_ = true;
    if (!fromTraining_) return;
    // After the training the tutorial lobby comes under this screen once it is opaque.
    World& w = world();
    // The room is left before the scene changes. A screen that does not come from the training has
    // returned above and does neither.
    if (NetworkMgr* network = NetworkMgr::Of(w)) network->LeaveGame();
    w.scenes().LoadScene(Constant::SCENE_MENU_TUTORIAL);
}

void TutorialEnd::OnEdit(const std::string& text) {
    const std::string problem = CheckName(text);
    if (!problem.empty()) ShowError(problem);
    if (Button* button = btnContinue.get()) button->interactable = problem.empty();
}

void TutorialEnd::OnContinue() {
    // Refuses taps during the 0.4 s fade-in, and a second tap during the fade-out, which would
    // store the name and close twice.
    if (closing_ || !shown_) return;
    NameInput* input = inputName.get();
    const std::string text = input ? input->text() : std::string();
    // Checked again because OnContinue is public and can be called without the button.
    if (!CheckName(text).empty()) {
        ShowError(kContinueRefused);
        return;
    }
    closing_ = true;
    World& w = world();
    const std::string name = DisplayNameRules::Normalize(text);
    TutorialUtils::SetTutorialName(w, name);
    // Updates the copy in memory where one exists; none is created for it.
    if (UIDataMgr* mirror = Registered<UIDataMgr>(w); mirror && mirror->userData)
        mirror->userData->displayName = name;
    CanvasGroup* group = canvasGroup.get();
    if (!group) {
        Close();
        return;
    }
    group->blocksRaycasts = false;
    Ref<TutorialEnd> self(this);
    TweenSystem::Of(w).Fade(*group, 0.0f, 0.35f).OnComplete([self] {
        if (self) self->Close();
    });
}

void TutorialEnd::Close() {
    // Listeners run first, before the screen is destroyed.
    OnCloseHandle.Invoke();
    ::kestrel::Destroy(gameObject());
}

void TutorialEnd::ShowError(const std::string& message) {
    // Stays after the message has faded, so ErrorShown gives the last problem, not the visible
    // one.
    errorShown_ = message;
    if (Text* text = txtError.get()) text->SetText(message);
    CanvasGroup* group = errorGroup.get();
    if (!group) return;
    TweenSystem& tweens = TweenSystem::Of(world());
    // A message is fully visible from 0.3 s, starts to fade at 1.3 s and is gone at 1.6 s. Without
    // the kill, a message shown 1 s after another would be faded out by the first one's tween
    // after only 0.3 s.
    tweens.KillTarget(group);
    group->SetAlpha(0);
    tweens.Fade(*group, 1.0f, 0.3f);
    tweens.Fade(*group, 0.0f, 0.3f).SetDelay(1.3f);
}

}  // namespace kestrel
