/*
 * Turns keys and mouse buttons into pointer presses, drags and releases on the on-screen controls,
 * so the stick and the skill buttons do the actual work. Each source has its own finger id: one
 * for walking, one for aiming, one for items and one for the mouse, while touches pass straight
 * through. An aim runs from StartAim through repeated DragAim to EndAim or CancelAim, and
 * aimFinger_, aimTrigger_ and aimButton_ describe it meanwhile. Update has to run each frame,
 * because walking is read from the held keys and the aim is worked out afresh.
 */
#include "presentation/DesktopInput.h"

#include "character/PlayerManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "platform/visual/Camera.h"
#include "presentation/Joystick.h"
#include "presentation/UIBaseSkillButton.h"
#include "presentation/UIControlMgr.h"
#include "presentation/UIItemButton.h"
#include "presentation/UISkillInput.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace kestrel {

namespace {

constexpr float kInsideStick = 0.999f;  // keeps a full-length aim clear of the clamp

}  // namespace

// Returns null for other keys and while the controls or the button don't exist, so callers can use
// it as a test for both.
UIBaseSkillButton* DesktopInput::ButtonForKey(std::string_view key) const {
    UIControlMgr* mgr = controls.get();
    UISkillInput* skills = mgr ? mgr->uiSkillsMgr.get() : nullptr;
    if (!skills) return nullptr;
    const char* name = key == "1"   ? "BtnBomb"
                       : key == "2" ? "BtnLongGun"
                       : key == "3" ? "BtnShortGun"
                       : key == "4" ? "BtnSkill"
                                    : nullptr;
    if (!name) return nullptr;
    auto it = skills->dicButtonSkill.find(name);
    return it == skills->dicButtonSkill.end() ? nullptr : it->second.get();
}

UIBaseSkillButton* DesktopInput::FirstWeaponHeld() const {
    // This order decides what a left click on the battlefield uses: BtnLongGun, then BtnShortGun,
    // then BtnBomb.
    for (const char* key : {"2", "3", "1"})
        if (UIBaseSkillButton* button = ButtonForKey(key); button && button->skillIsActive) return button;
    return nullptr;
}

void DesktopInput::KeyDown(std::string_view key) {
    std::string name(key);
    if (!held_.insert(name).second) return;  // key repeat
    if (name == "Escape") {
        CancelAim();
    } else if (name == "Q" || name == "E") {
        UseItem(name);
    } else if (UIBaseSkillButton* button = ButtonForKey(name)) {
        // Weapons 1-3 are locked until one of their kind is picked up from the map.
        if (name != "4" && !button->skillIsActive) {
            Hint(kNoWeaponHint);
        } else if (!IsAiming()) {
            StartAim(*button, name);
        }
    }
}

void DesktopInput::Hint(const std::string& text) {
    const float now = world().time().unscaledTime;
    // The pause is shared by all hint texts and counts unscaled time, so it doesn't depend on the
    // game's time scale.
    if (!hint || now - lastHintAt_ < kHintRepeatSeconds) return;
    lastHintAt_ = now;
    hint(text);
}

void DesktopInput::KeyUp(std::string_view key) {
    std::string name(key);
    held_.erase(name);
    // Only the trigger that began the aim ends it: with 2 held, pressing and releasing 3 leaves
    // the aim running.
    if (IsAiming() && aimTrigger_ == name) EndAim();
}

void DesktopInput::MouseMove(glm::vec2 screen) {
    cursor_ = screen;
    UISystem& ui = UISystem::Of(world());
    // A press that began on the controls stays a drag until it is released, even when the cursor
    // leaves them.
    if (mouseOnControls_)
        ui.PointerDrag(kMouseFinger, screen);
    else
        ui.PointerMove(kMouseFinger, screen);
}

bool DesktopInput::MouseDown(MouseButton button, glm::vec2 screen) {
    cursor_ = screen;
    if (button == MouseButton::Right) {
        if (UIBaseSkillButton* skill = ButtonForKey("4"); skill && !IsAiming())
            StartAim(*skill, "MouseRight");
        return IsAiming();
    }
    UISystem& ui = UISystem::Of(world());
    // The controls get the click first; only a click they don't take goes on to fire a weapon.
    if (ui.PointerDown(kMouseFinger, screen)) {
        mouseOnControls_ = true;
        UIControlMgr* mgr = controls.get();
        UISkillInput* skills = mgr ? mgr->uiSkillsMgr.get() : nullptr;
        if (skills && skills->fingerId == kMouseFinger && !IsAiming()) {
            // The mouse has pressed a skill button itself. Recording it as the aim lets CancelAim
            // end it, while DragAim leaves it alone because the real cursor moves this finger.
            aimFinger_ = kMouseFinger;
            aimTrigger_ = "MouseLeft";
            aimButton_ = skills->currSkillButton;
        }
        return true;
    }
    UIBaseSkillButton* weapon = FirstWeaponHeld();
    // The hint needs the BtnBomb button to exist, so clicks made before the controls are there
    // stay silent.
    if (!weapon && ButtonForKey("1")) Hint(kNoWeaponHint);
    if (weapon && !IsAiming()) StartAim(*weapon, "MouseLeft");
    return IsAiming();
}

void DesktopInput::MouseUp(MouseButton button, glm::vec2 screen) {
    cursor_ = screen;
    const char* trigger = button == MouseButton::Right ? "MouseRight" : "MouseLeft";
    if (button == MouseButton::Left && mouseOnControls_) {
        mouseOnControls_ = false;
        // The aim's fields are cleared before the release is sent, so the aim is already over for
        // whatever that release sets off.
        if (aimFinger_ == kMouseFinger) {
            aimFinger_ = 0;
            aimTrigger_.clear();
            aimButton_ = Ref<UIBaseSkillButton>();
        }
        UISystem::Of(world()).PointerUp(kMouseFinger, screen);
        return;
    }
    if (IsAiming() && aimTrigger_ == trigger) EndAim();
}

bool DesktopInput::FingerDown(int fingerId, glm::vec2 screen) {
    return UISystem::Of(world()).PointerDown(fingerId, screen);
}
void DesktopInput::FingerMove(int fingerId, glm::vec2 screen) {
    UISystem::Of(world()).PointerDrag(fingerId, screen);
}
void DesktopInput::FingerUp(int fingerId, glm::vec2 screen) {
    UISystem::Of(world()).PointerUp(fingerId, screen);
}

void DesktopInput::StartAim(UIBaseSkillButton& button, std::string trigger) {
    UIControlMgr* mgr = controls.get();
    UISkillInput* skills = mgr ? mgr->uiSkillsMgr.get() : nullptr;
    if (!skills) return;
    glm::vec2 centre = RectTransform::Of(button.gameObject()).screenCenter();
    UISystem& ui = UISystem::Of(world());
    ui.PointerDown(kAimFinger, centre);
    // Whether the press was accepted is read back from the skill input: it must hold this finger
    // and this very button.
    if (skills->fingerId != kAimFinger || skills->CurrentButton() != &button) {
        // The press was not taken (controls hidden, weapon not picked up): nothing to aim.
        if (ui.isPointerDown(kAimFinger)) ui.PointerUp(kAimFinger, centre);
        return;
    }
    aimFinger_ = kAimFinger;
    aimTrigger_ = std::move(trigger);
    aimButton_ = button;
    // Dragging at once points the aim at the cursor without waiting for the next Update.
    DragAim();
}

void DesktopInput::DragAim() {
    if (aimFinger_ != kAimFinger) return;
    UIBaseSkillButton* button = aimButton_.get();
    if (!button) return;
    UISystem::Of(world()).PointerDrag(kAimFinger, StickPoint(kAimFinger, AimValueToCursor(*button)));
}

void DesktopInput::EndAim() {
    int finger = aimFinger_;
    aimFinger_ = 0;
    aimTrigger_.clear();
    UIBaseSkillButton* button = aimButton_.get();
    aimButton_ = Ref<UIBaseSkillButton>();
    // An aim made with the mouse on a button needs no release from here, since MouseUp sends that
    // one.
    if (finger != kAimFinger) return;
    glm::vec2 at = button ? StickPoint(kAimFinger, AimValueToCursor(*button)) : cursor_;
    UISystem& ui = UISystem::Of(world());
    // The last drag brings the stick to the cursor's present place, so the release goes out with
    // the current aim and not the previous frame's.
    ui.PointerDrag(kAimFinger, at);
    ui.PointerUp(kAimFinger, at);
}

void DesktopInput::CancelAim() {
    if (!IsAiming()) return;
    UIControlMgr* mgr = controls.get();
    UISkillInput* skills = mgr ? mgr->uiSkillsMgr.get() : nullptr;
    int finger = aimFinger_;
    aimFinger_ = 0;
    aimTrigger_.clear();
    aimButton_ = Ref<UIBaseSkillButton>();
    // Without this, the later MouseUp would release the mouse finger a second time.
    if (finger == kMouseFinger) mouseOnControls_ = false;
    UISystem& ui = UISystem::Of(world());
    RectTransform* cancel = skills ? skills->recttrCancleImg.get() : nullptr;
    if (!cancel) {
        // With no cancel image to drop the finger on, the skill input is disposed of before the
        // release reaches it.
        if (skills) skills->Dispose();
        ui.PointerUp(finger, cursor_);
        return;
    }
    glm::vec2 zone = cancel->screenCenter();
    // The finger is dragged onto the cancel image and let go there, the same gesture a touch
    // player makes.
    ui.PointerDrag(finger, zone);
    ui.PointerUp(finger, zone);
}

void DesktopInput::UseItem(std::string_view key) {
    UIControlMgr* mgr = controls.get();
    if (!mgr) return;
    UIItemButton* item = key == "Q" ? mgr->uiHpItem.get() : mgr->uiMischiefItem.get();
    if (!item) return;
    glm::vec2 centre = RectTransform::Of(item->gameObject()).screenCenter();
    UISystem& ui = UISystem::Of(world());
    // A press and release at the button's centre make a tap. The release is sent only if the press
    // was taken.
    if (ui.PointerDown(kItemFinger, centre)) ui.PointerUp(kItemFinger, centre);
}

// Turns a stick value into the screen point that produces it. The offset is added in the
// background's local units, so canvas scaling is accounted for: (1, 0) with a maxRadius of 100
// lies 99.9 units right of where the stick was pressed. If the conversion fails, the press point
// itself is returned, which is no deflection.
glm::vec2 DesktopInput::StickPoint(int fingerId, glm::vec2 value) const {
    UIControlMgr* mgr = controls.get();
    Joystick* stick = nullptr;
    if (mgr)
        stick = fingerId == kMoveFinger ? mgr->joystickMove.get()
                                        : static_cast<Joystick*>(mgr->uiSkillsMgr.get());
    RectTransform* base = stick ? stick->backGround.get() : nullptr;
    if (!base) return cursor_;
    glm::vec2 pressed(stick->pointerDownPosition.x, stick->pointerDownPosition.y);
    glm::vec2 local;
    if (!base->ScreenPointToLocalPoint(pressed, local)) return pressed;
    return base->LocalPointToScreen(local + value * stick->maxRadius * kInsideStick);
}

glm::vec2 DesktopInput::AimValueToCursor(const UIBaseSkillButton& button) const {
    PlayerManager* player = button.playerMgr.get();
    Camera* cam = Camera::Main(const_cast<World&>(world()));
    if (!player || !cam) return glm::vec2(0.0f);
    glm::vec3 hero = player->GetPosition();
    Ray ray = cam->ScreenPointToRay(cursor_, UISystem::Of(const_cast<World&>(world())).screenSize());
    if (std::abs(ray.direction.y) < 1e-6f) return glm::vec2(0.0f);
    // Solves for where the cursor's ray crosses the level plane at the hero's height. A ray almost
    // parallel to it, or a crossing behind the origin, gives zero, which leaves the stick centred.
    float t = (hero.y - ray.origin.y) / ray.direction.y;
    if (t < 0) return glm::vec2(0.0f);
    glm::vec3 ground = ray.origin + ray.direction * t;
    glm::vec2 delta(ground.x - hero.x, ground.z - hero.z);
    float length = glm::length(delta);
    if (length <= 1e-4f) return glm::vec2(0.0f);
    if (button.rangeType == UIRangeType::point && button.range > 0) {
        // For a point range the length matters too: with a range of 8, a cursor 4 units away gives
        // 0.5, and one 16 units away is cut to 1. Other types get a direction of length 1, however
        // far the cursor is.
        glm::vec2 value = delta / button.range;
        float fraction = glm::length(value);
        return fraction > 1 ? value / fraction : value;
    }
    return delta / length;
}

void DesktopInput::UpdateWalk() {
    glm::vec2 dir(0.0f);
    // Opposite keys cancel out, so W with S counts as standing still and releases the stick.
    if (held_.count("W")) dir.y += 1;
    if (held_.count("S")) dir.y -= 1;
    if (held_.count("D")) dir.x += 1;
    if (held_.count("A")) dir.x -= 1;
    UIControlMgr* mgr = controls.get();
    Joystick* stick = mgr ? mgr->joystickMove.get() : nullptr;
    UISystem& ui = UISystem::Of(world());
    if (!stick) return;
    if (dir == glm::vec2(0.0f)) {
        if (walking_) ui.PointerUp(kMoveFinger, StickPoint(kMoveFinger, glm::vec2(0.0f)));
        walking_ = false;
        return;
    }
    if (!walking_) {
        ui.PointerDown(kMoveFinger, RectTransform::Of(stick->gameObject()).screenCenter());
        // The stick may refuse the press. walking_ then stays false, the finger is released if it
        // is still down, and the press is tried again on each update while a key is held.
        walking_ = stick->fingerId == kMoveFinger;
        if (!walking_) {
            if (ui.isPointerDown(kMoveFinger)) ui.PointerUp(kMoveFinger, cursor_);
            return;
        }
    }
    // Normalizing keeps diagonals at full deflection and no more: W with D gives about (0.71,
    // 0.71).
    ui.PointerDrag(kMoveFinger, StickPoint(kMoveFinger, glm::normalize(dir)));
}

void DesktopInput::Update() {
    UpdateWalk();
    // The aim is dragged even when the mouse rests, because a walking hero changes the direction
    // from the hero to the cursor.
    DragAim();
}

}  // namespace kestrel
