#pragma once
// An on-screen stick: a base and a knob. The finger that goes down on it owns it until it comes
// up; the knob follows that finger up to maxRadius from the press point and the stick's value
// (direct2D, length 0..1) is the knob's offset over maxRadius. A dynamic stick moves its base
// to the touch point; a static one only takes presses on its knob.
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <limits>

namespace kestrel {

class CanvasGroup;
class RectTransform;

class Joystick : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    static constexpr std::int32_t kNoFinger = std::numeric_limits<std::int32_t>::min();

    float maxRadius = 100;
    float ratioOfRadius = 2.5f;
    float ratioOfKnob = 2.5f;
    float ratioOfBackground = 0.35f;
    Ref<RectTransform> handle;
    Ref<RectTransform> backGround;
    glm::vec2 direct2D{0.0f};
    Event<glm::vec2> OnValueChanged;
    Event<glm::vec2> OnPointerDownEvent;  // the press (screen position)
    Event<glm::vec2> OnPointerUpEvent;    // the release (the value at release)
    glm::vec3 backGroundOriginLocalPostion{0.0f};
    glm::vec3 pointerDownPosition{0.0f};
    std::int32_t fingerId = kNoFinger;
    // The stick's look (base and knob) is faded to idleAlpha while no finger holds it, so the
    // battle under it stays visible; fully opaque while held. Optional.
    Ref<CanvasGroup> look;
    float idleAlpha = 1;

    bool IsDraging() const { return fingerId != kNoFinger; }
    bool DynamicJoystick() const { return dynamic_; }
    void SetDynamicJoystick(bool dynamic);
    // The knob's offset over maxRadius, as it is now.
    glm::vec2 CurrentValue() const;
    // Height of the screen in the canvas's units.
    float ScreenHeight() const;
    virtual void Resize();

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& eventData) final;
    void OnDrag(PointerEventData& eventData) final;
    void OnPointerUp(PointerEventData& eventData) final;

protected:
    // False refuses the press (the stick does not start).
    virtual bool OnOverridePointerDown(PointerEventData&) { return true; }
    virtual void OnOverrideDrag(PointerEventData&) {}
    // Where the base goes when a press is taken (a dynamic stick: under the finger).
    virtual void PlaceBase(PointerEventData& eventData);
    void ResetStick();
    // Moves the base so that its pivot sits under a screen point.
    void MoveBaseToScreenPoint(glm::vec2 screenPoint);

private:
    bool dynamic_ = true;
    bool started_ = false;
};

}  // namespace kestrel
