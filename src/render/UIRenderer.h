#pragma once
// Draws a World's UI tree (UISystem::DrawList) over the scene: images as rectangles of their
// colour (or their sprite's picture), filled images as bars or pie slices, text labels in the
// DejaVu font, one coloured run after another, aligned in their rect. UI pixels are scaled to
// the output when the UI's screen size differs from it. Images on a greyed-out button are drawn
// grey, on a pressed one darker.
// World-space canvases (health bars, ground indicators) are drawn through a scene camera by
// DrawWorldCanvases: their graphics lie in the plane of their Transforms, farther canvases first. Text keeps
// to one line per line break; long lines are not wrapped.
// Images drawn one after another with the same picture (or none) go to the driver as one batch
// of triangles: the order of drawing, and so the picture, stays the same.
#include "platform/base/Color.h"

#include <SDL.h>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <functional>
#include <utility>
#include <vector>

namespace kestrel {

class Camera;
class FontCache;
class Image;
class SpriteTextures;
class Text;
class UISceneView;
class World;
struct UIDrawItem;

class UIRenderer {
public:
    UIRenderer(SDL_Renderer* renderer, FontCache& fonts, SpriteTextures& sprites);

    // Draws a scene view's camera into its rect (drawing coordinates, y down); unset, scene
    // views draw nothing.
    std::function<void(const UISceneView&, const SDL_FRect&)> sceneView;

    // Number of graphics drawn; 0 when the world has no UI.
    int Draw(World& world, glm::ivec2 outputSize);
    // The world-space canvases seen by one camera, over its picture (drawing coordinates, y
    // down, in `viewport`). Returns the graphics drawn.
    int DrawWorldCanvases(World& world, const Camera& camera, const glm::mat4& viewProjection,
                          const SDL_FRect& viewport);
    // Batches handed to SDL since the last call (images in batches, each text picture, scene
    // views), and the count restarted.
    int TakeDrawCalls() { return std::exchange(drawCalls_, 0); }

private:
    // From a graphic's own units (pivot at the origin) to drawing coordinates.
    using PointMap = std::function<SDL_FPoint(glm::vec2)>;

    void DrawImage(const Image& image, float alpha, const PointMap& map);
    // Text laid out in `box` (drawing coordinates) with `pixelsPerUnit` output pixels per unit.
    void DrawText(const Text& text, float alpha, const SDL_FRect& box, float pixelsPerUnit);
    SDL_FPoint ToOutput(glm::vec2 screenPoint) const;
    void Polygon(const std::vector<glm::vec2>& localPoints, const Image& image, const PointMap& map,
                 SDL_Color color, SDL_Texture* texture);
    // Hands the batch of image triangles gathered so far to SDL.
    void FlushBatch();

    SDL_Renderer* renderer_;
    FontCache& fonts_;
    SpriteTextures& sprites_;
    glm::vec2 scale_{1, 1};
    float outputHeight_ = 0;
    std::vector<SDL_Vertex> batch_;
    SDL_Texture* batchTexture_ = nullptr;
    int drawCalls_ = 0;
};

}  // namespace kestrel
