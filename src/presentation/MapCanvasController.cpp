/*
 * Projects ground positions onto the minimap once a frame, in LateUpdate. PixelsPerUnit is the
 * scale shared by the markers, ring, arrow and cone, and its source depends on whether a map size
 * is set. The zone ring is handled before the hero checks, so it keeps following the zone without
 * a hero; the arrow, cone and scrolling need one.
 */
#include "presentation/MapCanvasController.h"

#include "arena/MapScaler.h"
#include "foundation/GameDataMgr.h"
#include "foundation/ImageConfigs.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

RectTransform* MapCanvasController::CreateMaskerImage(HeroType hero) {
    RectTransform* parent = maskerGroups.get();
    // Without a parent or a template there is no marker, so callers must accept null.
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

float MapCanvasController::PixelsPerUnit() const {
    // The sign is flipped because the content scrolls against the hero. With ratio -10 and a hero
    // at x 5, the content moves to -50 and the point for x 5 lies at +50 inside it, which meets at
    // the centre.
    if (!ShowsWholeMap()) return -ratio;
    const RectTransform* frame = mapRect.get();
    const float side = frame ? std::min(frame->size().x, frame->size().y) : 0.0f;
    // The shorter frame side is fitted to the longer map side so both dimensions fit: a 200 by 300
    // frame and a 100 by 50 map give 2. A missing frame gives 0.
    return side > 0 ? side / std::max(mapSize.x, mapSize.y) : 0.0f;
}

glm::vec2 MapCanvasController::MapPoint(float x, float z) const {
    return glm::vec2(x, z) * PixelsPerUnit();
}

void MapCanvasController::LateUpdate() {
    GameObject* body = mainPlayer.get();
    Transform* player = body ? &body->transform() : nullptr;
    if (ShowsWholeMap()) {
        if (RectTransform* content = rectMap.get()) content->SetAnchoredPosition({0, 0});
        // Searched again each frame until found, so a zone that appears later is still picked up.
        if (!zone) zone = world().FindObjectOfType<MapScaler>(true);
        if (RectTransform* ring = zoneRing.get()) {
            MapScaler* scaler = zone.get();
            bool shown = scaler && scaler->outlineMask && scaler->outlineMask->activeInHierarchy();
            if (shown) {
                const glm::vec3 c = scaler->transform().position();
                const float across = 2 * scaler->GetMapRange() * PixelsPerUnit();
                const glm::vec2 at = MapPoint(c.x, c.z);
                ring->SetAnchoredPosition(at);
                ring->SetSizeDelta({across, across});
                // The panel does not clip: a ring reaching past the frame (a zone still larger than
                // the map) is left to the zone drawn in the map itself.
                const glm::vec2 half = mapRect ? mapRect->size() / 2.0f : glm::vec2(0.0f);
                // At x 60 and 100 across, the ring reaches 110, so a half width of 100 hides it.
                // Without a frame the half size is zero, which hides any ring that has a size.
                shown = std::abs(at.x) + across / 2 <= half.x && std::abs(at.y) + across / 2 <= half.y;
            }
            ring->gameObject().SetActive(shown);
        }
    }
    RectTransform* cone = viewCone.get();
    if (cone) cone->gameObject().SetActive(player && gameMode != GameMode::HERO_TRAINNING && ShowsWholeMap());
    if (gameMode == GameMode::HERO_TRAINNING || !player) return;
    // Yaw and panel rotation run in opposite senses, so a yaw of 90 turns the arrow to -90.
    const float heading = -player->eulerAngles().y;
    if (RectTransform* arrow = mapArrow.get()) {
        arrow->transform().SetLocalEulerAngles({0, 0, heading});
        if (ShowsWholeMap()) {
            const glm::vec3 p = player->position();
            arrow->SetAnchoredPosition(MapPoint(p.x, p.z));
        }
    }
    if (cone && ShowsWholeMap()) {
        // The pie runs clockwise from its top: half of it turned back anticlockwise centres it
        // on the heading.
        const glm::vec3 p = player->position();
        const float across = 2 * kViewConeMetres * PixelsPerUnit();
        cone->SetAnchoredPosition(MapPoint(p.x, p.z));
        cone->SetSizeDelta({across, across});
        // For a yaw of 90 the pie starts at -55 and runs 70 degrees clockwise to -125, centred on
        // -90.
        cone->transform().SetLocalEulerAngles({0, 0, heading + kViewConeDegrees / 2});
    }
    if (ShowsWholeMap()) return;
    glm::vec3 p = player->position();
    // Scrolling mode: a hero at (3, 4) with ratio -10 puts the content at (-30, -40), while the
    // arrow only turns.
    if (RectTransform* content = rectMap.get()) content->SetAnchoredPosition({p.x * ratio, p.z * ratio});
}

}  // namespace kestrel
