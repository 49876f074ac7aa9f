#pragma once
// The floating bar of one character: health fill with a trailing fill, one divider line per
// 300 health, level, name, flag, the private skill's cooldown, the picked-up weapon's icon
// and a toast line. It follows the character on screen every frame.
#include "foundation/Sprite.h"
#include "platform/base/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestrel {

class CanvasGroup;
class GameObject;
class Image;
class PlayerManager;
class RectTransform;
class Text;
class Transform;

class UIHealth : public Component {
public:
    static constexpr int HP_PER_LINE = 300;
    static constexpr float OFFER_Y = 190.0f;
    static constexpr float kTrailDelay = 0.35f;

    std::int32_t maxHp = 1000;
    std::int32_t currentHp = 0;
    Ref<Image> imgHealthBg, imgLevelBg, imgFillHp, imgFillHpAfter, imgFillCooldownPSkill, imgWeaponIcon,
        imgFlag;
    // Makes one divider line under its parent (the bar's line holder).
    std::function<RectTransform&(RectTransform& parent)> lineTemplate;
    Ref<RectTransform> linesParent;
    Ref<GameObject> objCooldownSkill;
    Ref<Text> txtHealth, txtLevel, txtDisplayName, txtToast;
    Ref<CanvasGroup> canvasGroup;
    Ref<PlayerManager> playerMgr;
    bool isMine = false;
    float timeCooldown = 0;
    float timer = 0;
    Ref<RectTransform> healthBar;
    Ref<GameObject> objectToFollow;
    Ref<RectTransform> healthBarPanel;
    glm::vec2 panelSize{0.0f};
    glm::vec2 anchorPosition{0.0f};
    Ref<RectTransform> rectToast;
    Color mineColor{0.30f, 0.85f, 0.25f, 1};
    Color otherColor{0.90f, 0.25f, 0.20f, 1};

    void Initiate(PlayerManager& player);
    void UpdateHealthUI(std::int32_t health);
    void SetCooldown(float seconds);
    void TakeWeaponIcon(const Sprite& sprite);
    void UIToast(const std::string& text);
    void IsVisible(bool visible);
    bool Visible() const;
    void InitImages(bool mine);
    int DividerCount() const { return static_cast<int>(dividers_.size()); }
    // Puts the bar over its character (every late update), moved by `nudge` (panel units) when
    // the bar manager moved it out of another's way.
    void Place();
    glm::vec2 nudge{0.0f};
    // In a crowd a bar shows only its health: the name, flag, level and dividers are hidden and
    // the bar is drawn smaller (kCrowdedScale of its size).
    static constexpr float kCrowdedScale = 0.8f;
    void SetCrowded(bool crowded);
    bool Crowded() const { return crowded_; }

    void Update() override;
    void LateUpdate() override;

private:
    Routine Trailing();
    RoutineId trailing_ = 0;
    std::vector<Ref<GameObject>> dividers_;
    bool crowded_ = false;
};

}  // namespace kestrel
