#pragma once
// Draws the scene of a World through each of its cameras (lowest depth first, each in its
// viewport): renderers outside the camera's layers or view volume are skipped; the parts of the
// rest are painted back to front (sortingOrder first, then the distance of the part's middle),
// each part's faces back to front within their passes, closed shapes without their hidden
// sides, lit faces shaded by the light. Labels go over the picture of their camera, farther
// ones first; a camera whose viewport is lower than minLabelViewportShare of the output (a
// minimap) draws none, since text there would only cover the picture.
#include "platform/visual/Bounds.h"
#include "platform/visual/MeshBuilder.h"
#include "render/ClipPolygon.h"
#include "render/SceneLight.h"

#include <SDL.h>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <functional>
#include <vector>

namespace kestrel {

class Camera;
class FontCache;
class Renderer;
class SpriteTextures;
class World;

struct SceneStats {
    int cameras = 0;
    int renderersDrawn = 0;
    int renderersCulled = 0;   // outside the view volume or the camera's layers
    int renderersLeftOut = 0;  // shadows and effects the graphics quality leaves out
    int triangles = 0;
    int labels = 0;
    int drawCalls = 0;  // geometry batches handed to SDL
    double pixels = 0;  // screen area of the triangles drawn (over the viewport's area: overdraw)
};

class SceneRenderer {
public:
    SceneRenderer(SDL_Renderer* renderer, FontCache& fonts, SpriteTextures& sprites);

    SceneLight light;
    float minLabelViewportShare = 0.4f;
    // Renderers whose bounds would span fewer pixels than this (diagonal) are not drawn.
    float minPixels = 2.5f;
    // Called for each camera after its scene and before its labels, with the camera's clip
    // rect set: what lies in the scene but is drawn over it (world-space UI).
    std::function<void(const Camera&, const glm::mat4& viewProjection, const SDL_FRect& viewport)> overlay;

    // False when the world has no camera to draw with (nothing is drawn then).
    bool Draw(World& world, glm::ivec2 outputSize);
    // One camera's picture inside `viewport` (drawing coordinates, y down), whether or not the
    // camera is enabled: what a UI scene view shows. Leaves the clip rect reset.
    void DrawView(World& world, const Camera& camera, const SDL_FRect& viewport);
    // Ends a frame: the renderers gathered (and posed) by Draw served the frame's views too.
    void EndFrame() { frameDrawn_.clear(); }
    const SceneStats& stats() const { return stats_; }

private:
    // One part of one renderer's mesh: the faces in [first, end) of builder_ whose part is `part`.
    struct Item {
        int order;
        float depth;
        int index;
        int first, end, part;
    };
    struct FaceRef {
        int face;
        int pass;
        float depth;
    };
    struct PartBounds {
        int part;
        int orderOffset;
        int firstFace, endFace;
        Bounds bounds;
    };
    struct PlacedLabel {
        MeshLabel label;
        glm::vec2 at;  // drawing coordinates, y down
        float depth;
    };

    void DrawCamera(const Camera& camera, const std::vector<Renderer*>& renderers, glm::ivec2 outputSize);
    void DrawInViewport(const Camera& camera, const std::vector<Renderer*>& renderers,
                        const SDL_FRect& viewport, bool overlays);
    std::vector<Renderer*> Drawn(World& world);
    void AddItems(const Renderer& renderer, int first, const glm::mat4& view);
    void EmitItem(const Item& item, const glm::mat4& view, const glm::mat4& viewProjection,
                  const SDL_FRect& viewport, bool orthographic, glm::vec3 eye, glm::vec3 forward);
    void PlaceLabels(const glm::mat4& view, const glm::mat4& viewProjection, const SDL_FRect& viewport);
    void Emit(std::vector<ClipVertex>& polygon, const SDL_FRect& viewport, SDL_Color color,
              SDL_Texture* texture);
    void Flush();
    void DrawLabels();

    SDL_Renderer* renderer_;
    FontCache& fonts_;
    SpriteTextures& sprites_;
    SceneStats stats_;
    std::vector<Renderer*> frameDrawn_;  // what this frame's Draw gathered, until EndFrame

    MeshBuilder builder_;
    std::vector<Item> items_;
    std::vector<PartBounds> parts_;
    std::vector<FaceRef> order_;
    std::vector<ClipVertex> polygon_, scratch_;
    std::vector<SDL_Vertex> vertices_;
    // A stretch of triangles drawn in one call: one texture, and either all opaque (written
    // without blending, which a software rasteriser does much faster) or blended.
    struct Run {
        SDL_Texture* texture;
        int first;
        bool opaque;
    };
    std::vector<Run> runs_;
    std::vector<PlacedLabel> labels_;
};

}  // namespace kestrel
