#pragma once
// The character's floating health bar and, on characters this client owns, the aim indicator.
// The bar comes from the world's UIHealthMgr when none is linked; without one the character
// simply has no bar.
#include "character/BasePlayerComponent.h"
#include "character/IPlayerGUI.h"
#include "foundation/Sprite.h"
#include "foundation/UIRangeType.h"
#include "platform/core/Ref.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <string_view>

namespace kestrel {

class BulletDirectRange;
class GameObject;
class UIHealth;

class PlayerGUI : public BasePlayerComponent, public IPlayerGUI {
public:
    Ref<UIHealth> uiHealth;
    Ref<BulletDirectRange> rangeMgr;

    UIHealth* UIHealthBar() const;
    BulletDirectRange* RangeMgr() const;

    static constexpr float kMarkerSize = 18;  // of the hero's minimap marker

    // Adds the part and a minimap marker to a hero's battle object (once; a second call finds
    // the first).
    static PlayerGUI& Attach(GameObject& hero, PlayerManager& manager);
    // Makes the registered template of that name build the part too. False when no such
    // template is registered.
    static bool AddToHeroTemplate(std::string_view templateName);

    void OnInitiate(PlayerManager& manager) override;
    void OnPlayerDead() override;
    void IsVisible(bool visible) override;
    void IsMischief(bool disguised) override;
    void SetCooldown(float seconds) override;
    void EffectUnlockWeapon(const Sprite& icon);
    void UpdateUIHealth(std::int32_t health);
    void UpdateUIMaxHealth(std::int32_t health);
    void ActiveRangeUI(UIRangeType type, float range, float spreadAngle, float radius);
    void DeactiveRangeUI();
    void FollowDirect(glm::vec2 direction);
    void SpawnTextDamage(std::int32_t amount);
};

}  // namespace kestrel
