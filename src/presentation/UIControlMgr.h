#pragma once
// The battle controls of the local player: the movement stick, the skill area and the two
// item buttons. Hidden until the battle starts; dropped at the hero's death or the battle's end.
#include "foundation/ItemType.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace kestrel {

class CanvasGroup;
class Joystick;
class PlayerManager;
class UIItemButton;
class UISkillInput;

class UIControlMgr : public Component {
public:
    Ref<Joystick> joystickMove;
    Ref<UIItemButton> uiHpItem;
    Ref<UIItemButton> uiMischiefItem;
    Ref<UISkillInput> uiSkillsMgr;
    Ref<CanvasGroup> canvasGroup;
    Ref<PlayerManager> playerMgr;
    bool useJoystickMove = true;

    void OnInitiate(PlayerManager& player);
    void MovePlayer(glm::vec2 direction);
    void UpdateItemUI(ItemType type, std::int32_t amount);
    void ApplyItem(ItemType type);
    void OnStartGameHandle(bool isLate);
    void OnEndGame();
    void DisableUI();
    bool IsShown() const;

    void Awake() override;

private:
    void Show(bool shown);
    bool ended_ = false;
};

}  // namespace kestrel
