/*
 * Turns a press, drag and release on the skill area into aiming and then a skill use, a refusal or
 * a cancel. Awake collects the buttons by object name, and OnInitiate must come after it, since it
 * binds those buttons to the hero. A press sets currSkillButton, LateUpdate sends the stick's
 * direction as kAim while it is set, and the release ends in Dispose. Besides currSkillButton, the
 * gesture's state is recttrCancleImgHit, which is set while the finger is over the cancel zone.
 */
#include "presentation/UISkillInput.h"

#include "character/HeroCommands.h"
#include "character/PlayerAnimation.h"
#include "character/PlayerManager.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "presentation/BulletDirectRange.h"
#include "presentation/UIBaseSkillButton.h"
#include "presentation/UIHealth.h"
#include "presentation/UIHealthMgr.h"

namespace kestrel {

void UISkillInput::Awake() {
    OnPointerUpEvent.Add([this](glm::vec2 value) { OnPointerUpHandle(value); });
    // Buttons are keyed by object name because a press is matched by the name of the object hit.
    // Names must be unique: emplace keeps the first of two equal ones, and the second could never
    // be picked.
    for (UIBaseSkillButton* button : gameObject().GetComponentsInChildren<UIBaseSkillButton>(true))
        dicButtonSkill.emplace(button->gameObject().name, Ref<UIBaseSkillButton>(button));
    Log::Info("Init complete dic skill with :{0}", dicButtonSkill.size());
}

void UISkillInput::OnEnable() {
    Resize();
}

void UISkillInput::Resize() {
    Joystick::Resize();
    float height = ScreenHeight();
    RectTransform::Of(gameObject()).SetSizeDelta({ratioOfSize * height, ratioOfSize * height});
    // Sizes follow the screen height: with the default ratios, a height of 1000 gives an area of
    // 750 and a cancel image of 200. The image stays at zero size unless a button is held.
    defaultSizeOfImageCancle = {ratioOfCancle * height, ratioOfCancle * height};
    if (RectTransform* cancel = recttrCancleImg.get())
        cancel->SetSizeDelta(currSkillButton ? defaultSizeOfImageCancle : glm::vec2(0.0f));
}

void UISkillInput::OnInitiate(PlayerManager& player) {
    playerMgr = player;
    playerRangeMgr = player.gameObject().GetComponentInChildren<BulletDirectRange>(true);
    if (!playerRangeMgr) {
        // No indicator came with the hero: give it one so that aiming shows something.
        BulletDirectRange& created = BulletDirectRange::Create(player.gameObject());
        created.Initiate(player);
        playerRangeMgr = created;
    }
    // The hero's events may fire after this widget is gone, so each handler holds a Ref and tests
    // it before use.
    player.OnSkillActived.Add([self = Ref<UISkillInput>(this)](CommonSkillType type, CommonSkillLevel level) {
        if (self) self->OnSkillActived(type, level);
    });
    player.OnSkillsLocked.Add([self = Ref<UISkillInput>(this)](bool locked) {
        if (self) self->SetLockAllSkill(locked);
    });
    // Lifts the lock that OnPointerUpHandle puts on all buttons when a skill is fired.
    player.OnCurrentSkillEnd.Add([self = Ref<UISkillInput>(this)] {
        if (self) self->SetLockAllSkill(false);
    });
    for (auto& [name, button] : dicButtonSkill)
        if (button) button->OnInitiate(player);
    ActiveCancleImg(false);
    SetActiveJoystick(false);
}

UIBaseSkillButton* UISkillInput::CurrentButton() const {
    return currSkillButton.get();
}

// Walks the hits in the order the raycast returns them, and the first one named like a known
// button wins. With no such hit it returns false and changes nothing. Readiness is not tested
// here: the release does that.
bool UISkillInput::OnOverridePointerDown(PointerEventData& eventData) {
    UIBaseSkillButton* picked = nullptr;
    for (const RaycastResult& hit : UISystem::Of(world()).RaycastAll(eventData.position)) {
        auto it = dicButtonSkill.find(hit.gameObject->name);
        if (it != dicButtonSkill.end() && it->second) {
            picked = it->second.get();
            break;
        }
    }
    if (!picked) return false;
    currSkillButton = *picked;
    if (BulletDirectRange* range = playerRangeMgr.get()) picked->ShowPlayerRange(*range);
    picked->EfScaleDown();
    SetActiveJoystick(true);
    // Each press starts off the cancel zone. The hit mark and the image size are reset together,
    // because the mark says whether the image is enlarged.
    recttrCancleImgHit = Ref<RectTransform>();
    ActiveCancleImg(true);
    if (PlayerManager* player = playerMgr.get())
        if (PlayerAnimation* animation = player->AnimationMgr())
            animation->PrepareSkill(picked->GetSkillType());
    return true;
}

void UISkillInput::PlaceBase(PointerEventData&) {
    UIBaseSkillButton* button = currSkillButton.get();
    // Depends on the button picked by the press, so without one the base stays where it is.
    if (!button) return;
    // The joy position is in the button's parent's units.
    if (RectTransform* parent = RectTransform::Of(button->gameObject()).parentRect())
        MoveBaseToScreenPoint(parent->LocalPointToScreen(button->GetJoyPosition()));
}

void UISkillInput::LateUpdate() {
    UIBaseSkillButton* button = currSkillButton.get();
    if (!button || !button->HasUseJoystick()) return;
    glm::vec2 value = CurrentValue();
    // A centred stick has no direction, so no aim is sent and the indicator is not turned.
    if (value == glm::vec2(0.0f)) return;
    if (BulletDirectRange* range = playerRangeMgr.get()) range->FollowDirect(value);
    if (PlayerManager* player = playerMgr.get()) HeroCommands::Issue(*player, {HeroCommand::kAim, value});
}

bool UISkillInput::OverCancelZone(glm::vec2 screenPoint) const {
    // Every hit under the point is checked, not just the first, so the cancel image counts even
    // with something else over it.
    for (const RaycastResult& hit : UISystem::Of(const_cast<World&>(world())).RaycastAll(screenPoint))
        if (hit.gameObject->name == CANCLE_SKILL_IMAGE_NAME) return true;
    return false;
}

void UISkillInput::OnOverrideDrag(PointerEventData& eventData) {
    UIBaseSkillButton* button = currSkillButton.get();
    RectTransform* cancel = recttrCancleImg.get();
    if (!button || !button->skillIsActive || !cancel) return;
    bool over = OverCancelZone(eventData.position);
    // The mark makes the size change once on entering and once on leaving, for example 200 to 210
    // and back to 200. Without it, each drag event inside the zone would enlarge the image again.
    if (over && !recttrCancleImgHit) {
        recttrCancleImgHit = *cancel;
        cancel->SetSizeDelta(cancel->sizeDelta() + SCALE_EFFECT_CANCLE_IMAGE);
    } else if (!over && recttrCancleImgHit) {
        cancel->SetSizeDelta(cancel->sizeDelta() - SCALE_EFFECT_CANCLE_IMAGE);
        recttrCancleImgHit = Ref<RectTransform>();
    }
}

void UISkillInput::OnPointerUpHandle(glm::vec2 value) {
    UIBaseSkillButton* button = currSkillButton.get();
    if (!button) return;
    PlayerManager* player = playerMgr.get();
    // Readiness comes before the cancel zone, so a button that is not ready gives the toast even
    // when released over that zone.
    if (!button->CanUseSkill()) {
        if (player) {
            if (UIHealth* bar = UIHealthMgr::HealthOf(*player)) bar->UIToast("Cooldown");
            PlayerAnimation* animation = player->AnimationMgr();
            // The rotation command is held back while a skill is in use, so a refused press does
            // not disturb the skill that is running.
            if (!animation || !animation->IsUsingSkill())
                HeroCommands::Issue(*player, {HeroCommand::kLockRotation, glm::vec2(0.0f), 0});
        }
        Dispose();
        return;
    }
    if (!recttrCancleImgHit) {
        // The use comes before the lock because a button may test CanUseSkill again inside
        // UseSkill, as UIPrivateSkillButton does.
        button->UseSkill(value);
        SetLockAllSkill(true);
    } else {
        if (RectTransform* cancel = recttrCancleImg.get())
            cancel->SetSizeDelta(cancel->sizeDelta() - SCALE_EFFECT_CANCLE_IMAGE);
        recttrCancleImgHit = Ref<RectTransform>();
        button->CancleSkill();
    }
    Dispose();
}

void UISkillInput::OnSkillActived(CommonSkillType type, CommonSkillLevel level) {
    // Buttons are matched by skill type, so all that share the type get the level.
    for (auto& [name, button] : dicButtonSkill)
        if (button && button->GetSkillType() == type) button->SetActive(level);
}

void UISkillInput::SetLockAllSkill(bool locked) {
    for (auto& [name, button] : dicButtonSkill)
        if (button) button->IsLocked(locked);
}

void UISkillInput::SetActiveJoystick(bool on) {
    if (CanvasGroup* group = joystickCanvas.get()) group->SetAlpha(on ? 1.0f : 0.0f);
}

void UISkillInput::ActiveCancleImg(bool on) {
    if (RectTransform* cancel = recttrCancleImg.get())
        cancel->SetSizeDelta(on ? defaultSizeOfImageCancle : glm::vec2(0.0f));
}

// Ends the gesture on every path of the release. The button is scaled back up before
// currSkillButton is cleared, as it could not be reached afterwards. Clearing it also stops
// LateUpdate from aiming.
void UISkillInput::Dispose() {
    if (BulletDirectRange* range = playerRangeMgr.get()) range->DeactiveRange();
    ActiveCancleImg(false);
    SetActiveJoystick(false);
    if (UIBaseSkillButton* button = currSkillButton.get()) button->EfScaleUp();
    recttrCancleImgHit = Ref<RectTransform>();
    currSkillButton = Ref<UIBaseSkillButton>();
}

}  // namespace kestrel
