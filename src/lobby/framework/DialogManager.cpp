/*
 * Builds one dialog panel and one toast in code and reuses them for every message. Both OnShow
 * overloads fill the texts, choose the active buttons, bind the actions and finish in Appear,
 * which fades and scales the panel in. A press runs its action and then Close, which cuts input at
 * once but leaves the panel visible until its shrink tween ends. open_ follows the logical state,
 * so it is already false during that shrink. The toast has its own object and tween and does not
 * touch open_.
 */
#include "lobby/framework/DialogManager.h"

#include "platform/ui/UIKit.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace kestrel {

namespace {
constexpr Color kPanel{0.12f, 0.15f, 0.24f, 1};
constexpr Color kAgree{0.22f, 0.62f, 0.32f, 1};
constexpr Color kNo{0.62f, 0.24f, 0.24f, 1};
}  // namespace

// Looks in the world's singleton slot for this type first, so repeated calls share one manager;
// only an empty slot leads to a new canvas and component.
DialogManager& DialogManager::Ensure(World& world) {
    if (auto* registered = static_cast<DialogManager*>(world.SingletonSlot(typeid(DialogManager)).get()))
        return *registered;
    Canvas& canvas = UIKit::RootCanvas(world, "UIDialog", kSortingOrder);
    return canvas.gameObject().AddComponent<DialogManager>();
}

void DialogManager::Initiate() {
    // A duplicate stops here, so it is neither kept across scene loads nor given widgets.
    if (!IsInstance()) return;
    world().scenes().DontDestroyOnLoad(gameObject());
    Build();
}

// Initiate, OnShow and Toast all call this, so whichever comes first creates the widgets and
// built_ turns later calls into no-ops.
void DialogManager::Build() {
    if (built_) return;
    built_ = true;
    RectTransform& root = RectTransform::Of(gameObject());
    RectTransform& panel = UIKit::Stretch(root, "Dialog");
    objDialog = panel.gameObject();
    canvasGroup = panel.gameObject().AddComponent<CanvasGroup>();
    uiBackground = UIKit::AddImage(UIKit::Stretch(panel, "Background"), Color{0.02f, 0.03f, 0.06f, 0.72f});

    RectTransform& content = UIKit::Child(panel, "Content", {0.5f, 0.5f}, {0, 0}, {720, 400});
    transContent = content;
    UIKit::AddImage(content, kPanel);
    txtTitle = UIKit::AddText(UIKit::Child(content, "Title", {0.5f, 1}, {0, -24}, {680, 70}), "", 44,
                              Color{1, 0.85f, 0.3f, 1});
    Text& body = UIKit::AddText(UIKit::Child(content, "Content", {0.5f, 0.5f}, {0, 30}, {660, 150}), "", 28,
                                Color{0.9f, 0.92f, 0.97f, 1});
    txtContent = body;

    // Creates a button under the content panel, so it scales with it, and fills the two refs
    // passed in with the button and its caption.
    auto button = [&](const char* name, glm::vec2 at, Color color, Ref<Button>& slot, Ref<Text>& label) {
        RectTransform& rt = UIKit::Child(content, name, {0.5f, 0}, at, {260, 84});
        slot = UIKit::AddButton(rt, "", color, 32);
        label = rt.gameObject().GetComponentInChildren<Text>(true);
    };
    // The single button shares its row with the pair, so OnShow activates either it or the other
    // two. The pair's centres are 300 apart and each is 260 wide, which leaves a gap of 40.
    button("BtnAgree", {0, 40}, kAgree, agreeButton, txtButtonAgree);
    button("BtnYes", {-150, 40}, kAgree, yesButton, txtButtonYes);
    button("BtnNo", {150, 40}, kNo, noButton, txtButtonNo);
    txtButtonAgree->SetText("OK");
    txtButtonYes->SetText("Yes");
    txtButtonNo->SetText("No");
    panel.gameObject().SetActive(false);

    // The toast is a sibling of the dialog panel, so hiding the dialog does not hide a toast in
    // flight.
    RectTransform& toast = UIKit::Child(root, "Toast", {0.5f, 0.5f}, {0, -120}, {520, 70});
    toastTrans = toast;
    UIKit::AddImage(toast, Color{0.05f, 0.06f, 0.1f, 0.85f}, "", false);
    txtToast = UIKit::AddText(UIKit::Stretch(toast, "Text"), "", 32);
    toast.gameObject().SetActive(false);
}

void DialogManager::Bind(Button* button, std::function<void()> action) {
    if (!button) return;
    // The buttons are reused, so the previous dialog's handler must go or its action would run
    // again.
    button->onClick.Clear();
    Ref<DialogManager> self(this);
    button->onClick.Add([self, action = std::move(action)] {
        // An empty action is allowed and makes the button just close the dialog. self is tested
        // only after the action, because the action may have destroyed the manager.
        if (action) action();
        if (self) self->Close();
    });
}

// Returns the manager so that a caption change can be chained, as in
// OnShow(...).EditButtonName("Retry").
DialogManager& DialogManager::OnShow(const std::string& title, const std::string& content,
                                     std::function<void()> onAgree) {
    Build();
    if (txtTitle) txtTitle->SetText(title);
    if (txtContent) txtContent->SetText(content);
    if (agreeButton) agreeButton->gameObject().SetActive(true);
    if (yesButton) yesButton->gameObject().SetActive(false);
    if (noButton) noButton->gameObject().SetActive(false);
    Bind(agreeButton.get(), std::move(onAgree));
    Appear();
    return *this;
}

DialogManager& DialogManager::OnShow(const std::string& title, const std::string& content,
                                     std::function<void()> onYes, std::function<void()> onNo) {
    Build();
    if (txtTitle) txtTitle->SetText(title);
    if (txtContent) txtContent->SetText(content);
    if (agreeButton) agreeButton->gameObject().SetActive(false);
    // The yes button's active flag is also the record of the dialog's mode: IsTwoButtons reads it,
    // and through it PressFirst and FirstLabel.
    if (yesButton) yesButton->gameObject().SetActive(true);
    if (noButton) noButton->gameObject().SetActive(true);
    Bind(yesButton.get(), std::move(onYes));
    Bind(noButton.get(), std::move(onNo));
    Appear();
    return *this;
}

DialogManager& DialogManager::EditButtonName(const std::string& agree) {
    if (txtButtonAgree) txtButtonAgree->SetText(agree);
    return *this;
}

DialogManager& DialogManager::EditButtonName(const std::string& yes, const std::string& no) {
    if (txtButtonYes) txtButtonYes->SetText(yes);
    if (txtButtonNo) txtButtonNo->SetText(no);
    return *this;
}

void DialogManager::Appear() {
    GameObject* panel = objDialog.get();
    if (!panel) return;
    TweenSystem& tweens = TweenSystem::Of(world());
    // A close still running would otherwise hide this dialog when it ends.
    if (CanvasGroup* group = canvasGroup.get()) tweens.KillTarget(group);
    if (RectTransform* content = transContent.get()) tweens.KillTarget(&content->transform());
    panel->SetActive(true);
    open_ = true;
    // Close switched input off on this same group, so it has to be restored here. Alpha restarts
    // at 0 even when an open dialog is being replaced.
    if (CanvasGroup* group = canvasGroup.get()) {
        group->blocksRaycasts = true;
        group->interactable = true;
        group->SetAlpha(0);
        tweens.Fade(*group, 1.0f, 0.1f);
    }
    if (RectTransform* content = transContent.get()) {
        content->transform().SetLocalScale({0.9f, 0.9f, 1});
        tweens.Scale(content->transform(), glm::vec3(1), 0.275f).SetEase(Ease::OutBack);
    }
}

void DialogManager::Close() {
    // A second call during the shrink returns here, so the close event cannot run twice for one
    // dialog.
    if (!open_) return;
    open_ = false;
    TweenSystem& tweens = TweenSystem::Of(world());
    if (CanvasGroup* group = canvasGroup.get()) {
        group->blocksRaycasts = false;
        group->interactable = false;
        tweens.KillTarget(group);
        // This fade outlasts the 0.15 s shrink and stops short of 0; it is the end of the shrink
        // that takes the panel off the screen.
        tweens.Fade(*group, 0.2f, 0.3f);
    }
    // The completion handler holds its own Ref, so it can tell whether the panel still exists when
    // the tween ends.
    Ref<GameObject> panel = objDialog;
    if (RectTransform* content = transContent.get()) {
        tweens.KillTarget(&content->transform());
        tweens.Scale(content->transform(), glm::vec3(0.9f, 0.9f, 1), 0.15f)
            .SetEase(Ease::OutBack)
            .OnComplete([panel] {
                if (panel) panel->SetActive(false);
            });
    } else if (panel) {
        // With no content panel there is no tween to wait for, so the panel goes at once.
        panel->SetActive(false);
    }
    if (OnCloseEvent) {
        // The callback is moved out and the member cleared before the call, so a handler can set a
        // new OnCloseEvent for the next dialog without losing it. Running last also lets it show a
        // dialog: Appear then kills the closing tweens started above.
        auto callback = std::move(OnCloseEvent);
        OnCloseEvent = nullptr;
        callback();
    }
}

void DialogManager::Toast(const std::string& text) {
    Build();
    RectTransform* toast = toastTrans.get();
    if (!toast) return;
    TweenSystem& tweens = TweenSystem::Of(world());
    tweens.KillTarget(&toast->transform());
    // The position is reset before it is read as the tween's start. A toast that interrupts
    // another halfway up therefore still travels from -120 to -20 instead of climbing further each
    // time.
    toast->SetAnchoredPosition({0, -120});
    toast->gameObject().SetActive(true);
    if (txtToast) txtToast->SetText(text);
    Ref<GameObject> object = toast->gameObject();
    const glm::vec3 from = toast->transform().localPosition();
    tweens.LocalMove(toast->transform(), from + glm::vec3(0, 100, 0), duration).OnComplete([object] {
        if (object) object->SetActive(false);
    });
}

void DialogManager::ComingSoon() {
    Toast(kComingSoon);
}

bool DialogManager::IsShowing() const {
    return open_;
}

bool DialogManager::IsToastShowing() const {
    return toastTrans && toastTrans->gameObject().activeSelf();
}

bool DialogManager::IsTwoButtons() const {
    return yesButton && yesButton->gameObject().activeSelf();
}

// This and the following readers return an empty string while their text widget does not exist.
std::string DialogManager::Title() const {
    return txtTitle ? txtTitle->plainText() : std::string();
}
std::string DialogManager::Content() const {
    return txtContent ? txtContent->plainText() : std::string();
}
std::string DialogManager::AgreeLabel() const {
    return txtButtonAgree ? txtButtonAgree->plainText() : std::string();
}
std::string DialogManager::ToastText() const {
    return txtToast ? txtToast->plainText() : std::string();
}

// Accepts only what a player could press: the dialog must be open and the button active along with
// its parents. PressYes on a one-button dialog, or any press during the closing shrink, returns
// false and runs nothing.
bool DialogManager::Press(Button* button) {
    if (!open_ || !button || !button->gameObject().activeInHierarchy()) return false;
    button->onClick.Invoke();
    return true;
}

bool DialogManager::PressAgree() {
    return Press(agreeButton.get());
}
bool DialogManager::PressYes() {
    return Press(yesButton.get());
}
bool DialogManager::PressNo() {
    return Press(noButton.get());
}
bool DialogManager::PressFirst() {
    if (!IsShowing()) return false;
    return IsTwoButtons() ? PressYes() : PressAgree();
}
std::string DialogManager::FirstLabel() const {
    return IsTwoButtons() && txtButtonYes ? txtButtonYes->text() : AgreeLabel();
}

}  // namespace kestrel
