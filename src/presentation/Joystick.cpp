/*
 * Turns one finger's press, drag and release into a stick value. The knob's anchored position is
 * where the deflection is kept: OnDrag writes it, CurrentValue reads it, and Update publishes it
 * each frame. Start runs Resize first, because that sets maxRadius and the rest position
 * ResetStick returns to. The stored fingerId ties press, drag and release together, so other
 * fingers are ignored until ResetStick clears it.
 */
#include "presentation/Joystick.h"

#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <glm/geometric.hpp>

namespace kestrel {

void Joystick::SetDynamicJoystick(bool dynamic) {
    dynamic_ = dynamic;
    ResetStick();
}

float Joystick::ScreenHeight() const {
    Canvas* canvas = RectTransform::Of(const_cast<GameObject&>(gameObject())).canvas();
    float screen = UISystem::Of(const_cast<World&>(world())).screenSize().y;
    float scale = canvas ? canvas->scaleFactorInUse() : 1.0f;
    // Divides pixels by the canvas scale: 1080 pixels at scale 1.5 are 720 units. A scale of zero
    // or less falls back to the pixel height.
    return scale > 0 ? screen / scale : screen;
}

void Joystick::Resize() {
    RectTransform* base = backGround.get();
    if (!base) return;
    // With the default ratios and a height of 1000, the base is 350 wide and centred at (175,
    // 175), touching the bottom left corner, while the knob size and maxRadius are both 140.
    float s = ratioOfBackground * ScreenHeight();
    base->SetAnchors({0, 0}, {0, 0});
    base->SetPivot({0.5f, 0.5f});
    base->SetSizeDelta({s, s});
    base->SetAnchoredPosition({s / 2, s / 2});
    if (RectTransform* knob = handle.get()) knob->SetSizeDelta({s / ratioOfKnob, s / ratioOfKnob});
    maxRadius = s / ratioOfRadius;
    glm::vec2 p = base->anchoredPosition();
    backGroundOriginLocalPostion = {p.x, p.y, 0};
}

void Joystick::Start() {
    started_ = true;
    Resize();
}

glm::vec2 Joystick::CurrentValue() const {
    RectTransform* knob = handle.get();
    if (!knob || maxRadius <= 0) return glm::vec2(0.0f);
    glm::vec2 v = knob->anchoredPosition() / maxRadius;
    float length = glm::length(v);
    return length > 1 ? v / length : v;
}

void Joystick::Update() {
    if (CanvasGroup* group = look.get()) group->SetAlpha(IsDraging() ? 1.0f : idleAlpha);
    direct2D = CurrentValue();
    // Fires every frame, even at rest or unchanged, so listeners receive zero after a release
    // without handling it separately.
    OnValueChanged.Invoke(direct2D);
}

void Joystick::OnDisable() {
    // Before Start the rest position is still zero, and a reset would push the base into the
    // corner.
    if (started_) ResetStick();
}

void Joystick::ResetStick() {
    if (RectTransform* base = backGround.get())
        base->SetAnchoredPosition({backGroundOriginLocalPostion.x, backGroundOriginLocalPostion.y});
    if (RectTransform* knob = handle.get()) knob->SetAnchoredPosition({0, 0});
    direct2D = glm::vec2(0.0f);
    fingerId = kNoFinger;
}

void Joystick::MoveBaseToScreenPoint(glm::vec2 screenPoint) {
    RectTransform* base = backGround.get();
    if (!base) return;
    RectTransform* parent = base->parentRect();
    if (!parent) return;
    glm::vec2 target, current;
    if (!parent->ScreenPointToLocalPoint(screenPoint, target)) return;
    if (!parent->ScreenPointToLocalPoint(base->LocalPointToScreen({0, 0}), current)) return;
    // Both points are measured in the parent's space and only their difference is applied, so the
    // base's anchors do not matter.
    base->SetAnchoredPosition(base->anchoredPosition() + (target - current));
}

void Joystick::PlaceBase(PointerEventData& eventData) {
    if (!dynamic_) return;
    MoveBaseToScreenPoint(eventData.position);
    Log::Info("Pointer down click pos:{0},{1}", eventData.position.x, eventData.position.y);
}

void Joystick::OnPointerDown(PointerEventData& eventData) {
    // Ids below -1 are refused, while -1, the mouse finger of DesktopInput, passes. A second
    // finger cannot take over a held stick.
    if (eventData.pointerId < -1 || IsDraging()) return;
    if (!dynamic_) {
        RectTransform* knob = handle.get();
        if (!knob || !knob->ContainsScreenPoint(eventData.position)) return;
    }
    // The subclass is asked before any state changes, so a refused press leaves the stick idle and
    // in place.
    if (!OnOverridePointerDown(eventData)) return;
    fingerId = eventData.pointerId;
    pointerDownPosition = {eventData.position.x, eventData.position.y, 0};
    PlaceBase(eventData);
    OnPointerDownEvent.Invoke(eventData.position);
}

void Joystick::OnDrag(PointerEventData& eventData) {
    if (eventData.pointerId != fingerId || !IsDraging()) return;
    RectTransform* base = backGround.get();
    RectTransform* knob = handle.get();
    if (base && knob) {
        glm::vec2 now, pressed;
        if (base->ScreenPointToLocalPoint(eventData.position, now) &&
            base->ScreenPointToLocalPoint({pointerDownPosition.x, pointerDownPosition.y}, pressed)) {
            // The press point is converted again on each drag, in the base's present space, so
            // moving the base under the finger does not itself deflect the knob.
            glm::vec2 offset = now - pressed;
            float length = glm::length(offset);
            // Keeps the direction and cuts the length: (300, 400) with maxRadius 100 becomes (60,
            // 80).
            if (length > maxRadius && length > 0) offset *= maxRadius / length;
            knob->SetAnchoredPosition(offset);
        }
    }
    OnOverrideDrag(eventData);
}

void Joystick::OnPointerUp(PointerEventData& eventData) {
    if (eventData.pointerId != fingerId || !IsDraging()) return;
    direct2D = CurrentValue();
    glm::vec2 value = direct2D;
    // Listeners run before the reset, so they still find the stick held and the knob deflected.
    OnPointerUpEvent.Invoke(value);
    ResetStick();
}

}  // namespace kestrel
