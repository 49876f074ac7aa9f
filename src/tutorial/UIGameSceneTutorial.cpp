/*
 * Draws the training hints on a canvas of their own and keeps them in line with the battle.
 * Callers set the state through PointAt, SetButton and SetBackground; LateUpdate then moves the
 * arrow, way-point and gesture, and carries the button looks over to the battle's own buttons when
 * those exist. looks_ is the record both sets of buttons follow. Start dims all the buttons and
 * clears the target and background, so hints belong after it.
 */
#include "tutorial/UIGameSceneTutorial.h"

#include "flow/FlowUI.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/UISystem.h"
#include "platform/visual/Camera.h"
#include "presentation/UIBaseSkillButton.h"

#include <cmath>

namespace kestrel {

namespace {
// These names, the captions, kHudButtons, buttons and looks_ share one index order, 0 bomb to 3
// skill, so a reorder must touch them all.
constexpr const char* kButtonNames[] = {"BtnBomb", "BtnLonggun", "BtnShortGun", "BtnSkill"};
constexpr const char* kButtonCaptions[] = {"Bomb", "Gun", "Shotgun", "Skill"};
// The battle controls' own buttons, when the battle's screens are up (not headless).
constexpr const char* kHudButtons[] = {"UIControl/SkillInput/BtnBomb", "UIControl/SkillInput/BtnLongGun",
                                       "UIControl/SkillInput/BtnShortGun", "UIControl/SkillInput/BtnSkill"};
}  // namespace

UIGameSceneTutorial& UIGameSceneTutorial::Build(World& world) {
    using namespace UIKit;
    RectTransform& root = flowui::Canvas(world, "UIGameSceneTutorial", kSortingOrder);
    RectTransform& dim = Stretch(root, "Background");
    AddImage(dim, Color{0, 0, 0, 0.4f}, "", false);
    RectTransform& arrow = Child(root, "Arrow", {0, 0}, {0, 0}, {80, 100});
    RectTransform& arrowImage = Child(arrow, "Image", {0.5f, 0.5f}, {0, 0}, {80, 100});
    AddText(arrowImage, "v", 90, Color{1.0f, 0.85f, 0.2f, 1});
    RectTransform& pointer = Child(root, "WayPoint", {0.5f, 0.5f}, {0, -200}, {70, 70});
    AddText(pointer, "^", 70, Color{0.3f, 1.0f, 0.5f, 1});
    // The action buttons' places, bottom right like the battle's own.
    RectTransform& panel = Child(root, "Buttons", {1, 0}, {-40, 40}, {560, 140});
    UIGameSceneTutorial& view = root.gameObject().AddComponent<UIGameSceneTutorial>();
    for (int b = 0; b < 4; ++b) {
        // Steps of 140 put the buttons at x = 0, 140, 280 and 420; the last ends at 540, inside
        // the panel's 560.
        RectTransform& rt = Child(panel, kButtonNames[b], {0, 0}, {b * 140.0f, 0}, {120, 120});
        AddImage(rt, Color{0.2f, 0.3f, 0.5f, 0.9f}, "", false);
        AddText(Stretch(rt, "Text"), kButtonCaptions[b], 26);
        view.buttons[static_cast<std::size_t>(b)] = rt.gameObject().AddComponent<CanvasGroup>();
    }
    RectTransform& gesture = Child(root, "Gesture", {0, 0}, {0, 0}, {90, 90});
    AddText(gesture, "o", 90, Color{1, 1, 1, 0.9f});
    view.arrow = arrow;
    view.arrowImage = arrowImage;
    view.pointer = pointer;
    view.background = dim.gameObject().ref();
    view.gesture = gesture;
    view.panel = panel.gameObject().ref();
    return view;
}

void UIGameSceneTutorial::Start() {
    TweenSystem& tweens = TweenSystem::Of(world());
    // The bob moves the inner image while LateUpdate places the outer arrow. Tweening the outer
    // one instead would have both writing the same position.
    if (RectTransform* image = arrowImage.get())
        tweens.AnchorPosY(*image, image->anchoredPosition().y + 25, 1.0f).SetLoops(-1, LoopType::Yoyo);
    if (RectTransform* g = gesture.get())
        tweens.Scale(g->transform(), 0.9f, 1.0f).SetLoops(-1, LoopType::Yoyo);
    for (int b = 0; b < 4; ++b) SetButton(b, TrainingScript::Look::Dimmed);
    SetBackground(false);
    PointAt(nullptr);
}

void UIGameSceneTutorial::PointAt(GameObject* target) {
    // Only the target and visibility change here; the position follows in the next LateUpdate.
    arrowTarget = target ? target->ref() : Ref<GameObject>();
    if (RectTransform* a = arrow.get()) a->gameObject().SetActive(target != nullptr);
    if (RectTransform* p = pointer.get()) p->gameObject().SetActive(target != nullptr);
}

bool UIGameSceneTutorial::ArrowShown() const {
    const RectTransform* a = arrow.get();
    return a && a->gameObject().activeSelf();
}

void UIGameSceneTutorial::SetButton(int button, TrainingScript::Look look) {
    // Any other index is ignored, which also guards the array accesses below and the lookup in
    // HudButton.
    if (button < 0 || button > 3) return;
    looks_[static_cast<std::size_t>(button)] = look;
    if (CanvasGroup* group = buttons[static_cast<std::size_t>(button)].get()) {
        group->SetAlpha(look == TrainingScript::Look::Dimmed ? kDimmed : 1.0f);
        group->interactable = look != TrainingScript::Look::Dimmed;
        group->blocksRaycasts = look == TrainingScript::Look::Dimmed;  // a dimmed button takes no touches
    }
    if (UIBaseSkillButton* real = HudButton(button))
        real->SetGuideDimmed(look == TrainingScript::Look::Dimmed);
    RectTransform* g = gesture.get();
    if (!g) return;
    bool any = false;
    // One gesture mark serves all four buttons, so it hides only when no button has the Gesture
    // look left, not when this one loses it.
    for (TrainingScript::Look l : looks_) any = any || l == TrainingScript::Look::Gesture;
    g->gameObject().SetActive(any);
    PlaceGesture();
}

// The button must be 0 to 3, as it indexes kHudButtons directly. The path is looked up on each
// call rather than cached, so battle controls that appear or go away later are noticed.
UIBaseSkillButton* UIGameSceneTutorial::HudButton(int button) const {
    GameObject* object = UISystem::Of(world()).Find(kHudButtons[button]);
    return object ? object->GetComponent<UIBaseSkillButton>() : nullptr;
}

void UIGameSceneTutorial::PlaceGesture() {
    RectTransform* g = gesture.get();
    if (!g || !g->gameObject().activeSelf()) return;
    int button = -1;
    // If several buttons have the Gesture look, the highest index wins: with 1 and 3 set, the mark
    // goes over 3.
    for (int b = 0; b < 4; ++b)
        if (looks_[static_cast<std::size_t>(b)] == TrainingScript::Look::Gesture) button = b;
    if (button < 0) return;
    // Over the battle's own button where there is one, else over this view's stand-in.
    RectTransform* over = nullptr;
    if (UIBaseSkillButton* real = HudButton(button)) over = &RectTransform::Of(real->gameObject());
    if (!over)
        if (CanvasGroup* own = buttons[static_cast<std::size_t>(button)].get())
            over = &RectTransform::Of(own->gameObject());
    if (!over) return;
    float scale = 1.0f;
    if (auto* canvas = gameObject().GetComponent<Canvas>()) scale = canvas->scaleFactorInUse();
    // Keeps the divisions below from dividing by zero or flipping the position.
    if (scale <= 0) scale = 1.0f;
    const glm::vec2 centre = over->screenCenter();
    // The centre is in screen pixels but the anchored position is in canvas units, hence the
    // division. At scale 2, a centre at x = 600 gives 300 + 20 = 320.
    g->SetAnchoredPosition({centre.x / scale + 20, centre.y / scale + 20});
}

void UIGameSceneTutorial::SetBackground(bool on) {
    if (GameObject* dim = background.get()) dim->SetActive(on);
}

bool UIGameSceneTutorial::BackgroundShown() const {
    const GameObject* dim = background.get();
    return dim && dim->activeSelf();
}

void UIGameSceneTutorial::LateUpdate() {
    // With the battle's controls up, their buttons are the ones dimmed and pointed at; the
    // stand-ins are for screens without them.
    const bool hud = HudButton(0) != nullptr;
    if (GameObject* own = panel.get(); own && own->activeSelf() == hud) own->SetActive(!hud);
    // Controls that come up after SetButton was called have missed its look, so it is applied
    // here. The condition holds only when the button's state differs from looks_, so flipping it
    // is enough.
    if (hud)
        for (int b = 0; b < 4; ++b)
            if (UIBaseSkillButton* real = HudButton(b);
                real &&
                real->GuideDimmed() != (looks_[static_cast<std::size_t>(b)] == TrainingScript::Look::Dimmed))
                real->SetGuideDimmed(!real->GuideDimmed());
    // Runs before the early return below, because a gesture can be shown while there is no item to
    // point at.
    PlaceGesture();
    GameObject* target = arrowTarget.get();
    if (!target) return;
    // The way-point turns from the hero to the item.
    if (GameObject* owner = arrowOwner.get(); owner && pointer) {
        // Only the ground plane counts, x and z; height is ignored. With the default deltaDegree
        // of -90, an item straight along +z gives 90 - 90 = 0 and the caret stays upright, while
        // one along +x gives -90 and turns it clockwise to the right.
        const glm::vec3 delta = target->transform().position() - owner->transform().position();
        const float degrees = std::atan2(delta.z, delta.x) * 57.29578f + deltaDegree;
        pointer->transform().SetEulerAngles({0, 0, degrees});
    }
    Camera* camera = Camera::Main(world());
    RectTransform* a = arrow.get();
    if (!camera || !a) return;
    const glm::vec2 screen = UISystem::Of(world()).screenSize();
    // Aims one unit above the target's position, so that the arrow sits over the item rather than
    // on its origin.
    const glm::vec3 point =
        camera->WorldToScreenPoint(target->transform().position() + glm::vec3(0, 1, 0), screen);
    float scale = 1.0f;
    if (auto* canvas = gameObject().GetComponent<Canvas>()) scale = canvas->scaleFactorInUse();
    if (scale <= 0) scale = 1.0f;
    // Pixels to canvas units again: a point at x = 900 with scale 1.5 lands at 600.
    a->SetAnchoredPosition({point.x / scale, point.y / scale});
}

}  // namespace kestrel
