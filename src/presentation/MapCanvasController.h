#pragma once
// The minimap panel: the arrow and a view cone turn with the local hero's heading and every
// other character has a marker. Given the map's size the panel shows the whole map: the content stays put,
// the arrow moves to the hero's place and a ring shows the zone; otherwise the content moves so that the hero
// stays in the centre.
#include "foundation/GameMode.h"
#include "foundation/HeroType.h"
#include "foundation/SingletonComponent.h"
#include "platform/core/Ref.h"

#include <glm/vec2.hpp>

#include <functional>

namespace kestrel {

class RectTransform;
class GameObject;
class MapScaler;

class MapCanvasController : public SingletonComponent<MapCanvasController> {
public:
    Ref<GameObject> mainPlayer;  // the local character's body
    Ref<RectTransform> maskerGroups;
    Ref<RectTransform> rectMap;
    Ref<RectTransform> mapRect;
    Ref<RectTransform> innerMap;
    Ref<RectTransform> mapArrow;
    // A wedge under the arrow, turned with it: its picture is a pie filled kViewConeDegrees
    // clockwise from the top, and it reaches kViewConeMetres on the map.
    Ref<RectTransform> viewCone;
    static constexpr float kViewConeDegrees = 70;
    static constexpr float kViewConeMetres = 14;
    GameMode gameMode = GameMode::NONE;
    // Builds one marker under its parent; its first child shows the hero image.
    std::function<RectTransform&(RectTransform& parent)> markerTemplate;
    Ref<RectTransform> anchorMap;
    float ratio = -10;
    // The map's width (x) and depth (z), centred on the origin; zero: keep the hero centred.
    glm::vec2 mapSize{0.0f};
    Ref<RectTransform> zoneRing;  // in the content, sized to the zone (whole-map panel only)
    Ref<MapScaler> zone;          // found in the world when unset

    // Panel units per world unit.
    float PixelsPerUnit() const;
    // Where a ground point (x, z) sits in the content.
    glm::vec2 MapPoint(float x, float z) const;
    bool ShowsWholeMap() const { return mapSize.x > 0 && mapSize.y > 0; }

    RectTransform* MaskerGroups() const { return maskerGroups.get(); }
    RectTransform* CreateMaskerImage(HeroType hero);

    void LateUpdate() override;
};

}  // namespace kestrel
