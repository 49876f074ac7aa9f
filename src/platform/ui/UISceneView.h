#pragma once
// A window in the UI through which a scene camera's picture is drawn, in the UI's own order: a
// 3-D model stands inside a panel, over what the panel covers and under what lies above it.
// `cameraObject` holds the Camera; keep that camera disabled so the scene pass leaves it out
// and only its views draw it. The picture fills the view's rect (the camera's aspect follows
// the rect) and is left out while the view's visibility groups make it mostly transparent.
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"

namespace kestrel {

class GameObject;

class UISceneView : public Graphic {
public:
    Ref<GameObject> cameraObject;
    // Below this drawn alpha the picture is not drawn (a 3-D picture has no transparency).
    float minAlpha = 0.5f;

    UISceneView() { raycastTarget = false; }
};

}  // namespace kestrel
