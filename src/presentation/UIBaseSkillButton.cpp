/*
 * Keeps a skill button's cooldown, lock shade, size and usability, and applies them to its images
 * and canvas group. UseSkill starts the cooldown, Update runs it down, and SetTimeCountDown is the
 * one place that redraws it. Usability and guide dimming are stored separately and combined in
 * ApplyLook, so either can change without losing the other. Linked images and texts are optional.
 */
#include "presentation/UIBaseSkillButton.h"

#include "character/HeroCommands.h"
#include "character/PlayerManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "presentation/BulletDirectRange.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kestrel {

void UIBaseSkillButton::Awake() {
    if (!myCanvas) myCanvas = gameObject().GetComponent<CanvasGroup>();
    timeCount = 0;
    if (!transButtonSkill) {
        // The icon's parent is what the press effect scales, which leaves the icon's own scale
        // free for other animations.
        if (Image* icon = imgSkillIcon.get()) transButtonSkill = icon->rectTransform().parentRect();
    }
}

void UIBaseSkillButton::OnEnable() {
    Resize();
}

void UIBaseSkillButton::Resize() {
    RectTransform& rt = RectTransform::Of(gameObject());
    Canvas* canvas = rt.canvas();
    float scale = canvas ? canvas->scaleFactorInUse() : 1.0f;
    // Screen pixels become canvas units: a height of 1080 at scale 1.5 is 720 units, so a ratio of
    // 0.3 gives a 216 unit square.
    float height = UISystem::Of(world()).screenSize().y / (scale > 0 ? scale : 1.0f);
    rt.SetSizeDelta({ratioOfSize * height, ratioOfSize * height});
}

void UIBaseSkillButton::Update() {
    // Clamping at zero makes the last step land exactly on 0, which empties the text and lets
    // CanUseSkill return true.
    if (timeCount > 0) SetTimeCountDown(std::max(0.0f, timeCount - world().time().deltaTime));
}

void UIBaseSkillButton::SetTimeCountDown(float value) {
    timeCount = value;
    // With a cooldown of 4 and 2.3 left, the fill is 0.575 and the text rounds up to 3. A zero
    // cooldown gives an empty fill instead of a division by zero.
    if (Image* fill = imgCooldown.get()) fill->SetFillAmount(cooldown > 0 ? timeCount / cooldown : 0.0f);
    if (Text* seconds = txtCooldown.get())
        seconds->SetText(timeCount > 0 ? std::to_string(static_cast<int>(std::ceil(timeCount)))
                                       : std::string());
}

void UIBaseSkillButton::OnInitiate(PlayerManager& player) {
    playerMgr = player;
}

void UIBaseSkillButton::UseSkill(glm::vec2) {
    SetTimeCountDown(cooldown);
}

void UIBaseSkillButton::CancleSkill() {
    if (PlayerManager* player = playerMgr.get())
        HeroCommands::Issue(*player, {HeroCommand::kLockRotation, glm::vec2(0.0f), 0});
}

void UIBaseSkillButton::SetActive(CommonSkillLevel) {
    // Must be set before IsLocked, which returns early on an inactive button and would leave the
    // grey shade in place.
    skillIsActive = true;
    IsLocked(false);
    if (GameObject* locked = objLocked.get()) locked->SetActive(false);
}

void UIBaseSkillButton::ShowPlayerRange(BulletDirectRange& indicator) {
    indicator.ActiveRange(rangeType, range, spreadAngle, radius);
}

void UIBaseSkillButton::IsLocked(bool locked) {
    if (!skillIsActive) return;
    // A running cooldown overrides the lock, so the button is not greyed while it counts down.
    // Locked images get shade 0.45, others 1; their alpha is kept.
    isLocked = locked && timeCount <= 0;
    float factor = isLocked ? 1.0f : 0.0f;
    float shade = 1.0f - factor * (1.0f - kGrey);
    for (auto& effect : uiEffects)
        if (Image* image = effect.get()) image->SetColor(Color{shade, shade, shade, image->color().a});
}

void UIBaseSkillButton::EfScaleDown() {
    if (RectTransform* icon = transButtonSkill.get())
        icon->transform().SetLocalScale({kPressedIconScale, kPressedIconScale, 1});
}

void UIBaseSkillButton::EfScaleUp() {
    if (RectTransform* icon = transButtonSkill.get())
        TweenSystem::Of(world()).Scale(icon->transform(), glm::vec3(1.0f), 0.15f).SetEase(Ease::OutBack);
}

glm::vec2 UIBaseSkillButton::GetJoyPosition() const {
    RectTransform& rt = RectTransform::Of(const_cast<GameObject&>(gameObject()));
    glm::vec2 local(0.0f);
    // The button's local origin goes to screen space and then into its parent's space, so the
    // stick can be placed beside it. Without a parent the result is just OfferJoystick.
    if (RectTransform* parent = rt.parentRect())
        parent->ScreenPointToLocalPoint(rt.LocalPointToScreen({0, 0}), local);
    return local + OfferJoystick;
}

void UIBaseSkillButton::DisableImageHits() {
    Image* own = gameObject().GetComponent<Image>();
    for (Image* image : gameObject().GetComponentsInChildren<Image>(true))
        if (image != own) image->raycastTarget = false;
}

void UIBaseSkillButton::SetUsable(bool usable, float alpha) {
    usable_ = usable;
    alpha_ = alpha;
    looked_ = true;
    ApplyLook();
}

void UIBaseSkillButton::SetGuideDimmed(bool dimmed) {
    CanvasGroup* group = myCanvas.get();
    // If SetUsable has not run yet, the group's current state is saved first; otherwise ApplyLook
    // would overwrite it with the defaults.
    if (!looked_ && group) {
        usable_ = group->interactable;
        alpha_ = group->alpha();
        looked_ = true;
    }
    guideDimmed_ = dimmed;
    ApplyLook();
}

void UIBaseSkillButton::ApplyLook() {
    if (CanvasGroup* group = myCanvas.get()) {
        const bool usable = usable_ && !guideDimmed_;
        // Dimming halves the stored alpha without changing it: 0.75 shows as 0.375 and returns to
        // 0.75 afterwards.
        group->SetAlpha(guideDimmed_ ? alpha_ * 0.5f : alpha_);
        group->blocksRaycasts = usable;
        group->interactable = usable;
    }
}

}  // namespace kestrel
