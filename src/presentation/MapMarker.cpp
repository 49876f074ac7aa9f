/*
 * Keeps one minimap marker over a character other than the local player's own. OnInitiate finds
 * the panel and has it build the marker, LateUpdate moves it, and enabling or disabling this
 * component shows or hides it. Until a marker exists, the other methods leave the map untouched.
 */
#include "presentation/MapMarker.h"

#include "character/PlayerManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "presentation/MapCanvasController.h"

namespace kestrel {

void MapMarker::OnInitiate(PlayerManager& player) {
    if (player.IsMineNotBot()) return;
    target = player.TransBody().gameObject();
    MapCanvasController* panel = world().FindObjectOfType<MapCanvasController>(true);
    map = Ref<MapCanvasController>(panel);
    RectTransform* marker = panel ? panel->CreateMaskerImage(player.GetHeroType()) : nullptr;
    if (!marker) return;
    rectMakerImage = *marker;
    // Applies the state recorded by any enable or disable that came before the marker existed.
    SetActive(isActive);
}

void MapMarker::SetActive(bool active) {
    isActive = active;
    if (RectTransform* marker = rectMakerImage.get()) {
        // Hidden means size zero: the marker object stays active and keeps following, so it
        // reappears in the right place.
        float size = active ? markerSize : 0.0f;
        marker->SetSizeDelta({size, size});
    }
}

// The character shows or hides its marker object while it is seen or hidden.
void MapMarker::OnEnable() {
    SetActive(true);
}
void MapMarker::OnDisable() {
    SetActive(false);
}

void MapMarker::LateUpdate() {
    GameObject* object = target.get();
    Transform* followed = object ? &object->transform() : nullptr;
    RectTransform* marker = rectMakerImage.get();
    if (!followed || !marker) return;
    glm::vec3 p = followed->position();
    MapCanvasController* panel = map.get();
    marker->SetAnchoredPosition(panel ? panel->MapPoint(p.x, p.z) : glm::vec2(p.x, p.z) * kMapScale);
}

void MapMarker::OnDestroy() {
    // The marker was built under the panel's marker group, not under this object, so it has to be
    // destroyed explicitly.
    if (RectTransform* marker = rectMakerImage.get()) ::kestrel::Destroy(marker->gameObject());
}

}  // namespace kestrel
