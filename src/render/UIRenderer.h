#pragma once
// Draws a World's UI tree (UISystem::DrawList) over the scene: images as rectangles of their
// colour (or their sprite's picture), filled images as bars or pie slices, text labels in the
// DejaVu font, one coloured run after another, aligned in their rect. UI pixels are scaled to
// the output when the UI's screen size differs from it. Images on a greyed-out button are drawn
// grey, on a pressed one darker. Text keeps to one line per line
// break; long lines are not wrapped.
#include "platform/base/Color.h"

#include <SDL.h>

#include <glm/vec2.hpp>

#include <vector>

namespace kestrel {

class FontCache;
class Image;
class SpriteTextures;
class Text;
class World;
struct UIDrawItem;

class UIRenderer {
public:
    UIRenderer(SDL_Renderer* renderer, FontCache& fonts, SpriteTextures& sprites);

    // Number of graphics drawn; 0 when the world has no UI.
    int Draw(World& world, glm::ivec2 outputSize);

private:
    void DrawImage(const Image& image, float alpha);
    void DrawText(const Text& text, float alpha);
    SDL_FPoint ToOutput(glm::vec2 screenPoint) const;
    void Polygon(const std::vector<glm::vec2>& localPoints, const Image& image, SDL_Color color, SDL_Texture* texture);

    SDL_Renderer* renderer_;
    FontCache& fonts_;
    SpriteTextures& sprites_;
    glm::vec2 scale_{1, 1};
    float outputHeight_ = 0;
    std::vector<SDL_Vertex> vertices_;
};

}  // namespace kestrel
