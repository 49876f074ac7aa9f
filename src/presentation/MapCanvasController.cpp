#include "presentation/MapCanvasController.h"

#include "foundation/GameDataMgr.h"
#include "foundation/ImageConfigs.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace kestrel {

RectTransform* MapCanvasController::CreateMaskerImage(HeroType hero) {
    RectTransform* parent = maskerGroups.get();
    if (!parent || !markerTemplate) return nullptr;
    RectTransform& marker = markerTemplate(*parent);
    if (marker.transform().childCount() > 0) {
        if (auto* image = marker.transform().GetChild(0)->gameObject().GetComponent<Image>()) {
            auto* data = world().FindObjectOfType<GameDataMgr>(true);
            if (data && data->imageConfigs) image->sprite = data->imageConfigs->GetHeroImage(hero).key;
        }
    }
    return &marker;
}

void MapCanvasController::LateUpdate() {
    GameObject* body = mainPlayer.get();
    Transform* player = body ? &body->transform() : nullptr;
    if (gameMode == GameMode::HERO_TRAINNING || !player) return;
    if (RectTransform* arrow = mapArrow.get())
        arrow->transform().SetLocalEulerAngles({0, 0, -player->eulerAngles().y});
    glm::vec3 p = player->position();
    if (RectTransform* content = rectMap.get()) content->SetAnchoredPosition({p.x * ratio, p.z * ratio});
}

}  // namespace kestrel
