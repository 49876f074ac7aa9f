/*
 * Works out the settings a canvas really uses from its place in the tree. Scale, screen rectangle
 * and camera come from the root canvas, while the sorting order comes from the nearest canvas that
 * sorts for itself. Awake registers the canvas with the UISystem and lays out the tree only from a
 * root.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UISystem.h"

#include <cmath>

namespace kestrel {

bool Canvas::isRootCanvas() const {
    Transform* p = transform().parent();
    return !p || !p->gameObject().GetComponentInParent<Canvas>();
}

Canvas& Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* p = transform().parent(); p; p = p->parent()) {
        // No early exit: the last canvas found on the way up is the outermost one.
        if (auto* c = p->gameObject().GetComponent<Canvas>()) root = c;
    }
    return *root;
}

const Canvas& Canvas::rootCanvas() const { return const_cast<Canvas*>(this)->rootCanvas(); }

float Canvas::scaleFactorInUse() const {
    const Canvas& root = rootCanvas();
    if (root.uiScaleMode == ScaleMode::ScaleWithScreenSize) {
        glm::vec2 screen = root.pixelRect().size();
        glm::vec2 reference = root.referenceResolution;
        // The logarithms below need positive ratios, so an empty screen or reference falls back to
        // 1.
        if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
        float match = std::fmin(std::fmax(root.matchWidthOrHeight, 0.0f), 1.0f);
        float logWidth = std::log2(screen.x / reference.x);
        float logHeight = std::log2(screen.y / reference.y);
        // A screen of 2560x720 against 1280x720 has logs 1 and 0; match 0.5 gives 2^0.5, about
        // 1.41.
        return std::exp2(logWidth * (1 - match) + logHeight * match);
    }
    return root.scaleFactor > 0 ? root.scaleFactor : 1;
}

UIRect Canvas::pixelRect() const {
    const Canvas& root = rootCanvas();
    glm::vec2 screen = root.ui().screenSize();
    if (const UICamera* camera = root.renderCamera()) return camera->PixelRect(screen);
    return {0, 0, screen.x, screen.y};
}

const UICamera* Canvas::renderCamera() const {
    const Canvas& root = rootCanvas();
    return root.renderMode == RenderMode::ScreenSpaceCamera ? root.worldCamera : nullptr;
}

int Canvas::sortingOrderInUse() const {
    for (const Canvas* c = this;;) {
        if (c->isSortingRoot()) return c->sortingOrder;
        // A canvas that is not a sorting root has a canvas above it, so parent() is not null here
        // and the loop ends at the root at the latest.
        c = c->transform().parent()->gameObject().GetComponentInParent<Canvas>();
    }
}

UISystem& Canvas::ui() const { return UISystem::Of(world()); }

void Canvas::Awake() {
    RectTransform& rt = RectTransform::Of(gameObject());
    ui().Register(*this);
    if (isRootCanvas()) rt.ApplyLayout();
}

void Canvas::OnDestroy() {
    if (auto* system = world().GetSystem<UISystem>()) system->Unregister(*this);
}

}  // namespace kestrel
