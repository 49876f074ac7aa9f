#pragma once
// Small builders for the flow's screens: full-size and centred rects, labels and buttons.
#include "platform/base/Color.h"

#include <glm/vec2.hpp>

#include <string>

namespace kestrel {

class Button;
class GameObject;
class RectTransform;
class Text;
class World;

namespace flowui {

// A root overlay canvas taking pointers, kept at `sortingOrder`.
RectTransform& Canvas(World& world, const std::string& name, int sortingOrder);
RectTransform& Stretch(RectTransform& parent, const std::string& name);
RectTransform& Centered(RectTransform& parent, const std::string& name, glm::vec2 at, glm::vec2 size);
Text& Label(RectTransform& rt, const std::string& text, float size, Color color = Color::White());
Button& MakeButton(RectTransform& parent, const std::string& name, const std::string& caption, glm::vec2 at,
                   glm::vec2 size, Color color);
// Taps the centre of the object's rect through the UI's pointer path (so whatever lies on top
// takes the tap); true when a press landed on the object or inside it.
bool Tap(World& world, GameObject& object);

}  // namespace flowui
}  // namespace kestrel
