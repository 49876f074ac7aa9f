#pragma once
// The root of a UI tree (or, nested under another canvas, a drawing layer of its own).
// A root screen-space canvas covers the screen (overlay, or camera mode without a camera) or
// its camera's viewport, in canvas units of pixels / scale factor. Overlay canvases draw above
// camera canvases; camera canvases are ordered by camera depth; then sortingOrder decides
// (nested canvases only when overrideSorting), then registration and hierarchy order.
// World-space canvases (an indicator on the ground) are laid out but neither put in the
// screen's drawing list nor hit: the renderer places them through their Transforms.
// Only canvases with an enabled GraphicRaycaster on their object take pointer input.
#include "platform/core/Component.h"
#include "platform/ui/UIRect.h"

#include <glm/vec2.hpp>

namespace kestrel {

class UICamera;
class UISystem;

class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // One of the world's two UI cameras (UISystem); used in ScreenSpaceCamera mode.
    UICamera* worldCamera = nullptr;
    int sortingOrder = 0;
    bool overrideSorting = false;  // nested canvases: use our own sortingOrder

    // Root canvases only. ConstantPixelSize uses scaleFactor; ScaleWithScreenSize scales the
    // reference resolution to the screen, matching width (0) to height (1) in log space.
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    glm::vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0;

    // No canvas on any ancestor.
    bool isRootCanvas() const;
    Canvas& rootCanvas();
    const Canvas& rootCanvas() const;
    // Pixels per canvas unit (the root canvas's).
    float scaleFactorInUse() const;
    // Where the root canvas sits on the screen, in pixels.
    UIRect pixelRect() const;
    // The camera it is drawn through, or null (overlay, world space, camera mode without one).
    const UICamera* renderCamera() const;
    // Draws above this canvas's parent layer, with its own order.
    bool isSortingRoot() const { return isRootCanvas() || overrideSorting; }
    int sortingOrderInUse() const;

    UISystem& ui() const;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace kestrel
