#pragma once
// Small builders for UI layouts: pinned and stretched children, images, labels and captioned
// buttons. The lobby's screens, popups and dialogs and the flow's screens are made from these,
// so the same tree runs in the window and headless.
#include "platform/base/Color.h"

#include <glm/vec2.hpp>

#include <string>

namespace kestrel {

class Button;
class Canvas;
class Image;
class RectTransform;
class Text;
class World;

namespace UIKit {

// A child pinned at `anchor` (also its pivot) of the parent, at `at` with `size`.
RectTransform& Child(RectTransform& parent, const std::string& name, glm::vec2 anchor, glm::vec2 at,
                     glm::vec2 size);
// A child centred on the parent, at `at` with `size`.
RectTransform& Centered(RectTransform& parent, const std::string& name, glm::vec2 at, glm::vec2 size);
// A child covering the parent, inset by `inset` on every side.
RectTransform& Stretch(RectTransform& parent, const std::string& name, float inset = 0);
Image& AddImage(RectTransform& rt, Color color, const std::string& sprite = "", bool hits = true);
Text& AddText(RectTransform& rt, const std::string& text, float size, Color color = Color::White());
// An image with a centred caption ("<name>/Text") and a Button on it.
Button& AddButton(RectTransform& rt, const std::string& caption, Color color, float fontSize = 30,
                  const std::string& sprite = "");
// A root canvas that takes pointer input; its RectTransform covers the screen.
Canvas& RootCanvas(World& world, const std::string& name, int sortingOrder);

}  // namespace UIKit

}  // namespace kestrel
