#pragma once
// A character's marker on the minimap (every character but the local player's own).
#include "character/IMapMarker.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class RectTransform;
class GameObject;
class MapCanvasController;

class MapMarker : public Component, public IMapMarker {
public:
    static constexpr float kMapScale = 10;

    float markerSize = 30;
    bool isActive = true;
    Ref<RectTransform> rectMakerImage;
    Ref<GameObject> target;
    Ref<MapCanvasController> map;  // the panel the marker is on

    void OnInitiate(PlayerManager& player) override;
    void SetActive(bool active);
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace kestrel
