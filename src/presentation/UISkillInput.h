#pragma once
// The skill area: the four skill buttons and the aiming stick they share. A press on a button
// picks it and shows its aim indicator; dragging aims (the hero turns); the release fires
// along the stick's value, or cancels over the cancel zone, or toasts "Cooldown".
#include "foundation/CommonSkillLevel.h"
#include "foundation/CommonSkillType.h"
#include "platform/core/Ref.h"
#include "presentation/Joystick.h"

#include <map>
#include <string>

namespace kestrel {

class BulletDirectRange;
class CanvasGroup;
class PlayerManager;
class UIBaseSkillButton;

class UISkillInput : public Joystick {
public:
    static constexpr const char* CANCLE_SKILL_IMAGE_NAME = "CancleSkill";
    static constexpr glm::vec2 SCALE_EFFECT_CANCLE_IMAGE{10, 10};
    static constexpr float kPressedAlpha = 1;

    Ref<CanvasGroup> joystickCanvas;
    std::map<std::string, Ref<UIBaseSkillButton>> dicButtonSkill;
    Ref<UIBaseSkillButton> currSkillButton;
    float ratioOfSize = 0.75f;
    float ratioOfCancle = 0.2f;
    Ref<PlayerManager> playerMgr;
    Ref<BulletDirectRange> playerRangeMgr;
    Ref<RectTransform> recttrCancleImg;
    glm::vec2 defaultSizeOfImageCancle{0.0f};
    Ref<RectTransform> recttrCancleImgHit;

    void OnInitiate(PlayerManager& player);
    void OnSkillActived(CommonSkillType type, CommonSkillLevel level);
    void SetLockAllSkill(bool locked);
    void SetActiveJoystick(bool on);
    void ActiveCancleImg(bool on);
    void Resize() override;
    void Dispose();
    // The button under the aiming finger, or null.
    UIBaseSkillButton* CurrentButton() const;

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

protected:
    bool OnOverridePointerDown(PointerEventData& eventData) override;
    void OnOverrideDrag(PointerEventData& eventData) override;
    void PlaceBase(PointerEventData& eventData) override;

private:
    void OnPointerUpHandle(glm::vec2 value);
    bool OverCancelZone(glm::vec2 screenPoint) const;
};

}  // namespace kestrel
