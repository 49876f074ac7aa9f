/*
 * Turns the local player's stick and item buttons into hero commands, and shows or hides the
 * controls with the battle. Awake connects the stick; OnInitiate stores the player, passes it to
 * the skill area and subscribes to item, game and death events. The controls stay transparent
 * until the game starts. Death or the finish ends them for good, until another OnInitiate clears
 * ended_.
 */
#include "presentation/UIControlMgr.h"

#include "battle/GameManager.h"
#include "bots/PlayerBot.h"
#include "character/HeroCommands.h"
#include "character/PlayerManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "presentation/Joystick.h"
#include "presentation/UIItemButton.h"
#include "presentation/UISkillInput.h"

#include <glm/geometric.hpp>

namespace kestrel {

void UIControlMgr::Awake() {
    if (Canvas* canvas = gameObject().GetComponent<Canvas>()) {
        canvas->uiScaleMode = Canvas::ScaleMode::ConstantPixelSize;
        canvas->scaleFactor = 1;
    }
    if (!canvasGroup) canvasGroup = gameObject().GetComponent<CanvasGroup>();
    useJoystickMove = true;
    if (Joystick* stick = joystickMove.get())
        stick->OnValueChanged.Add([self = Ref<UIControlMgr>(this)](glm::vec2 d) {
            if (self) self->MovePlayer(d);
        });
}

void UIControlMgr::MovePlayer(glm::vec2 direction) {
    PlayerManager* player = playerMgr.get();
    if (!player || !useJoystickMove) return;
    // A hero with a brain of its own (the autopilot) walks where the brain says: the idle
    // stick's zero would stop it every frame.
    if (const PlayerBot* brain = player->gameObject().GetComponent<PlayerBot>();
        brain && brain->isActiveAndEnabled())
        return;
    // Only the direction is sent, so a slight tilt counts as a full one: (0.3, 0.4) becomes (0.6,
    // 0.8). A centred stick sends zero, which stops the hero; normalizing a zero vector would
    // divide by zero.
    HeroCommands::Issue(*player, {HeroCommand::kMove,
                                  glm::length(direction) > 0 ? glm::normalize(direction) : glm::vec2(0.0f)});
}

void UIControlMgr::OnInitiate(PlayerManager& player) {
    playerMgr = player;
    ended_ = false;
    Ref<UIControlMgr> self(this);
    player.OnUpdateItemUI.Add([self](ItemType type, std::int32_t n) {
        if (self) self->UpdateItemUI(type, n);
    });
    if (UISkillInput* skills = uiSkillsMgr.get()) skills->OnInitiate(player);
    for (auto* item : {uiHpItem.get(), uiMischiefItem.get()})
        if (item)
            item->OnUseItem.Add([self](ItemType type) {
                if (self) self->ApplyItem(type);
            });
    // Hidden through the canvas group, so the object itself stays active until OnEndGame.
    Show(false);
    if (GameManager* game = GameManager::Of(world())) {
        game->OnGameStart.Add([self](bool isLate) {
            if (self) self->OnStartGameHandle(isLate);
        });
        game->OnGameFinished.Add([self] {
            if (self) self->OnEndGame();
        });
    }
    player.OnDeadEvent.Add([self] {
        if (self) self->OnEndGame();
    });
}

void UIControlMgr::UpdateItemUI(ItemType type, std::int32_t amount) {
    if (type == ItemType::mischief) {
        if (UIItemButton* item = uiMischiefItem.get()) item->OnUpdateAmount(amount);
    } else if (type == ItemType::hp) {
        if (UIItemButton* item = uiHpItem.get()) item->OnUpdateAmount(amount);
    }
}

void UIControlMgr::ApplyItem(ItemType type) {
    if (PlayerManager* player = playerMgr.get())
        HeroCommands::Issue(*player, {HeroCommand::kItem, glm::vec2(0.0f), static_cast<std::uint8_t>(type)});
}

void UIControlMgr::OnStartGameHandle(bool) {
    // A start event can arrive after the hero's death; ended_ keeps it from bringing the controls
    // back.
    if (!ended_) Show(true);
}

void UIControlMgr::OnEndGame() {
    // Set first so that later start events are ignored. Death and the battle's finish both lead
    // here, and a second call just repeats the same steps. Clear removes every listener of the
    // stick, not only this one.
    ended_ = true;
    if (Joystick* stick = joystickMove.get()) stick->OnValueChanged.Clear();
    DisableUI();
}

void UIControlMgr::DisableUI() {
    gameObject().SetActive(false);
}

bool UIControlMgr::IsShown() const {
    const CanvasGroup* group = canvasGroup.get();
    // Both ways of hiding count: an inactive object, or a group that is transparent or lets
    // touches through. Without a group, being active is enough.
    return gameObject().activeInHierarchy() && (!group || (group->alpha() > 0 && group->blocksRaycasts));
}

void UIControlMgr::Show(bool shown) {
    if (CanvasGroup* group = canvasGroup.get()) {
        group->SetAlpha(shown ? 1.0f : 0.0f);
        group->blocksRaycasts = shown;
        group->interactable = shown;
    }
}

}  // namespace kestrel
