#pragma once
// The flow's screens: a canvas scaled with the screen, centred buttons, and taps as a finger
// would make them. Rects, labels and images come from platform/ui/UIKit.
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
Button& MakeButton(RectTransform& parent, const std::string& name, const std::string& caption, glm::vec2 at,
                   glm::vec2 size, Color color);
// Taps the centre of the object's rect through the UI's pointer path (so whatever lies on top
// takes the tap); true when a press landed on the object or inside it.
bool Tap(World& world, GameObject& object);

}  // namespace flowui
}  // namespace kestrel
