#include "presentation/UIHealthMgr.h"

#include "battle/GameManager.h"
#include "character/PlayerManager.h"
#include "platform/base/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "presentation/UIHealth.h"

namespace kestrel {

UIHealth* UIHealthMgr::HealthOf(const PlayerManager& player) {
    auto* manager = player.world().FindObjectOfType<UIHealthMgr>(true);
    return manager ? manager->Find(player) : nullptr;
}

UIHealth* UIHealthMgr::Find(const PlayerManager& player) const {
    for (const auto& [owner, bar] : bars_)
        if (owner.get() == &player) return bar.get();
    return nullptr;
}

void UIHealthMgr::Start() {
    if (!myCanvas) myCanvas = gameObject().GetComponent<CanvasGroup>();
    SetVisible(false);
    RectTransform* panel = healthPanelRect.get();
    if (Canvas* target = canvasTarget.get(); panel && target) {
        glm::vec2 size = RectTransform::Of(target->gameObject()).size();
        screenWidth = size.x;
        screenHeight = size.y;
        panel->SetSize(size);
    }
    if (GameManager* game = GameManager::Of(world()))
        game->OnGameStart.Add([self = Ref<UIHealthMgr>(this)](bool) {
            if (self) self->SetVisible(true);
        });
}

void UIHealthMgr::SetVisible(bool visible) {
    if (CanvasGroup* group = myCanvas.get()) {
        group->SetAlpha(visible ? 1.0f : 0.0f);
        group->blocksRaycasts = false;
    }
}

UIHealth* UIHealthMgr::InstantiateHealth(PlayerManager& player) {
    if (!healthTemplate) {
        Log::Error("Missing health bar template for {0}", player.gameObject().name);
        return nullptr;
    }
    RectTransform& parent = healthPanelRect ? *healthPanelRect.get() : RectTransform::Of(gameObject());
    UIHealth& bar = healthTemplate(parent);
    bar.healthBarPanel = parent;
    bar.panelSize = parent.size();
    bar.objectToFollow = player.gameObject();
    bar.transform().SetLocalScale({scale, scale, 1});
    bar.Initiate(player);
    bars_.emplace_back(Ref<PlayerManager>(player), Ref<UIHealth>(bar));
    return &bar;
}

}  // namespace kestrel
