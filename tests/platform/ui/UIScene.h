#pragma once
// A world with a UI and small builders for UI test trees.
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <glm/vec2.hpp>

#include <string>

namespace kestrel::test {

class UIScene {
public:
    explicit UIScene(glm::vec2 screen = {1000, 500}) : ui(UISystem::Of(world)) { ui.SetScreenSize(screen); }

    // A root overlay canvas that takes input.
    Canvas& MakeCanvas(std::string name, int sortingOrder = 0, bool raycaster = true) {
        GameObject& object = world.CreateObject(std::move(name));
        Canvas& canvas = object.AddComponent<Canvas>();
        canvas.sortingOrder = sortingOrder;
        if (raycaster) object.AddComponent<GraphicRaycaster>();
        return canvas;
    }

    // A centre-anchored child with an image, placed by its centre in the parent's units.
    RectTransform& MakeBox(RectTransform& parent, std::string name, glm::vec2 at, glm::vec2 size) {
        RectTransform& rt = parent.CreateChild(std::move(name));
        rt.SetAnchoredPosition(at);
        rt.SetSizeDelta(size);
        rt.gameObject().AddComponent<Image>();
        return rt;
    }
    RectTransform& MakeBox(Canvas& parent, std::string name, glm::vec2 at, glm::vec2 size) {
        return MakeBox(RectTransform::Of(parent.gameObject()), std::move(name), at, size);
    }

    // The name of the topmost object at a screen point, or "" when nothing is hit.
    std::string TopAt(glm::vec2 p) const {
        auto hits = ui.RaycastAll(p);
        return hits.empty() ? std::string() : hits.front().gameObject->name;
    }

    World world;
    UISystem& ui;
};

}  // namespace kestrel::test
