/*
 * Builds the flow's canvases and buttons, and taps objects by sending a press and release through
 * the world's UISystem at the centre of their rect. An object that is inactive or has no
 * RectTransform is not tapped at all.
 */
#include "flow/FlowUI.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/UISystem.h"

namespace kestrel::flowui {

namespace {
constexpr glm::vec2 kReferenceResolution{1920, 1080};
}

RectTransform& Canvas(World& world, const std::string& name, int sortingOrder) {
    GameObject& root = world.CreateObject(name);
    auto& canvas = root.AddComponent<kestrel::Canvas>();
    canvas.sortingOrder = sortingOrder;
    canvas.uiScaleMode = kestrel::Canvas::ScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = kReferenceResolution;
    canvas.matchWidthOrHeight = 0.5f;
    root.AddComponent<GraphicRaycaster>();
    return RectTransform::Of(root);
}

Button& MakeButton(RectTransform& parent, const std::string& name, const std::string& caption, glm::vec2 at,
                   glm::vec2 size, Color color) {
    return UIKit::AddButton(UIKit::Centered(parent, name, at, size), caption, color, 36);
}

bool Tap(World& world, GameObject& object) {
    auto* rt = object.GetComponent<RectTransform>();
    if (!rt || !object.activeInHierarchy()) return false;
    UISystem& ui = UISystem::Of(world);
    const glm::vec2 at = rt->screenCenter();
    bool landed = false;
    // The hit test comes before the press, because a press may run a handler that changes what
    // lies at this point.
    const std::vector<RaycastResult> hits = ui.RaycastAll(at);
    if (!hits.empty()) {
        // The front hit may be a child such as a caption, so the walk climbs its parents until it
        // meets the object or runs out.
        for (Transform* t = &hits.front().gameObject->transform(); t && !landed; t = t->parent())
            landed = &t->gameObject() == &object;
    }
    const int finger = UISystem::kHelperPointerId;
    ui.PointerDown(finger, at);
    ui.PointerUp(finger, at);
    return landed;
}

}  // namespace kestrel::flowui
