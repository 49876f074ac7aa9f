#pragma once
// The visible body of a hero: a figure in the hero's colour and shape. Kept apart from the
// physics parts of the template (the two libraries' headers cannot share a unit).
#include "character/HeroTemplateConfig.h"

namespace kestrel {

class GameObject;
class Renderer;

class HeroBodyVisual {
public:
    // Adds the figure to `body` and returns it.
    static Renderer& AddFigure(GameObject& body, const HeroTemplateConfig& config);
};

}  // namespace kestrel
