#pragma once
// One button of the skill area: its icon, cooldown fill, lock overlay and grey-out, the aim
// indicator figures it shows while pressed, and its cooldown (started when it fires). The skill
// area finds buttons by object name and drives them; a button never takes pointers itself.
#include "foundation/CommonSkillLevel.h"
#include "foundation/CommonSkillType.h"
#include "foundation/UIRangeType.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/vec2.hpp>

#include <vector>

namespace kestrel {

class BulletDirectRange;
class CanvasGroup;
class GameObject;
class Image;
class PlayerManager;
class RectTransform;
class Text;

class UIBaseSkillButton : public Component {
public:
    static constexpr float kPressedIconScale = 0.9f;
    static constexpr float kGrey = 0.45f;

    Ref<CanvasGroup> myCanvas;
    Ref<Image> imgSkillIcon;
    Ref<Image> imgCooldown;
    bool skillIsActive = false;
    float cooldown = 1;
    UIRangeType rangeType = UIRangeType::none;
    float ratioOfSize = 0.3f;
    Ref<RectTransform> transButtonSkill;
    Ref<GameObject> objLocked;
    std::vector<Ref<Image>> uiEffects;
    bool isLocked = false;
    float range = 0;
    float radius = 0;
    float spreadAngle = 0;
    float timeCount = 0;
    Ref<PlayerManager> playerMgr;
    glm::vec2 OfferJoystick{0.0f};
    // The desktop shortcut shown on the button ("1", "2", ...); empty: none.
    Ref<Text> txtShortcut;
    // Whole seconds of cooldown left, over the shade; empty while none runs. Optional.
    Ref<Text> txtCooldown;

    float TimeCountDown() const { return timeCount; }
    void SetTimeCountDown(float value);

    virtual bool HasUseJoystick() const { return true; }
    virtual void OnInitiate(PlayerManager& player);
    virtual void UseSkill(glm::vec2 direction);
    virtual void CancleSkill();
    virtual CommonSkillType GetSkillType() const { return CommonSkillType::default_skill; }
    virtual void SetActive(CommonSkillLevel level);

    bool CanUseSkill() const { return timeCount <= 0; }
    void ShowPlayerRange(BulletDirectRange& indicator);
    void IsLocked(bool locked);
    void EfScaleDown();
    void EfScaleUp();
    // The aiming stick's place for this button, in the skill area's units.
    glm::vec2 GetJoyPosition() const;
    void Resize();
    // Turns off pointer hits on all of the button's images but its own background.
    void DisableImageHits();
    // Input and look of a button that cannot be used yet (alpha, no hits) or can.
    void SetUsable(bool usable, float alpha);
    // A guide (the hero training) dims the button over its own state: half its look and no
    // touches until it lets go; the button's own usability comes back then.
    void SetGuideDimmed(bool dimmed);
    bool GuideDimmed() const { return guideDimmed_; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void ApplyLook();
    bool guideDimmed_ = false;
    bool usable_ = true;
    float alpha_ = 1;
    bool looked_ = false;  // usable_ and alpha_ were set
};

}  // namespace kestrel
