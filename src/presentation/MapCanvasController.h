#pragma once
// The minimap panel: the map content moves so that the local hero stays in the centre, the
// arrow turns with the hero's heading, and every other character has a marker.
#include "foundation/GameMode.h"
#include "foundation/HeroType.h"
#include "foundation/SingletonComponent.h"
#include "platform/core/Ref.h"

#include <functional>

namespace kestrel {

class RectTransform;
class GameObject;

class MapCanvasController : public SingletonComponent<MapCanvasController> {
public:
    Ref<GameObject> mainPlayer;  // the local character's body
    Ref<RectTransform> maskerGroups;
    Ref<RectTransform> rectMap;
    Ref<RectTransform> mapRect;
    Ref<RectTransform> innerMap;
    Ref<RectTransform> mapArrow;
    GameMode gameMode = GameMode::NONE;
    // Builds one marker under its parent; its first child shows the hero image.
    std::function<RectTransform&(RectTransform& parent)> markerTemplate;
    Ref<RectTransform> anchorMap;
    float ratio = -10;

    RectTransform* MaskerGroups() const { return maskerGroups.get(); }
    RectTransform* CreateMaskerImage(HeroType hero);

    void LateUpdate() override;
};

}  // namespace kestrel
