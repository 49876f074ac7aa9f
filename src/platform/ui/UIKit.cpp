/*
 * Builds UI trees by creating child objects under a RectTransform, placing them and adding
 * graphics. Child and Stretch do the placing, and AddButton combines the image, label and
 * stretched child builders. A tree starts at RootCanvas, whose raycaster lets the graphics below
 * it be hit.
 */
#include "platform/ui/UIKit.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace kestrel::UIKit {

RectTransform& Child(RectTransform& parent, const std::string& name, glm::vec2 anchor, glm::vec2 at,
                     glm::vec2 size) {
    RectTransform& rt = parent.CreateChild(name);
    // Both anchors meet in one point, so `size` does not follow the parent. With anchor and pivot
    // (1, 1), `at` (-10, -10) keeps the child's far corner 10 units inside the parent's.
    rt.SetAnchors(anchor, anchor);
    rt.SetPivot(anchor);
    rt.SetAnchoredPosition(at);
    rt.SetSizeDelta(size);
    return rt;
}

RectTransform& Centered(RectTransform& parent, const std::string& name, glm::vec2 at, glm::vec2 size) {
    return Child(parent, name, {0.5f, 0.5f}, at, size);
}

RectTransform& Stretch(RectTransform& parent, const std::string& name, float inset) {
    RectTransform& rt = parent.CreateChild(name);
    rt.SetAnchors({0, 0}, {1, 1});
    // The max offset must be negative to move inwards: inset 10 gives (10, 10) and (-10, -10).
    rt.SetOffsetMin({inset, inset});
    rt.SetOffsetMax({-inset, -inset});
    return rt;
}

Image& AddImage(RectTransform& rt, Color color, const std::string& sprite, bool hits) {
    Image& image = rt.gameObject().AddComponent<Image>();
    image.sprite = sprite;
    image.SetColor(color);
    image.raycastTarget = hits;
    return image;
}

Text& AddText(RectTransform& rt, const std::string& text, float size, Color color) {
    Text& label = rt.gameObject().AddComponent<Text>();
    label.SetText(text);
    label.fontSize = size;
    label.SetColor(color);
    // The caption is not hit itself, so the pointer reaches the image behind it.
    label.raycastTarget = false;
    return label;
}

Button& AddButton(RectTransform& rt, const std::string& caption, Color color, float fontSize,
                  const std::string& sprite) {
    AddImage(rt, color, sprite);
    AddText(Stretch(rt, "Text"), caption, fontSize);
    return rt.gameObject().AddComponent<Button>();
}

Canvas& RootCanvas(World& world, const std::string& name, int sortingOrder) {
    GameObject& object = world.CreateObject(name);
    Canvas& canvas = object.AddComponent<Canvas>();
    canvas.sortingOrder = sortingOrder;
    object.AddComponent<GraphicRaycaster>();
    RectTransform::Of(object);
    return canvas;
}

}  // namespace kestrel::UIKit
