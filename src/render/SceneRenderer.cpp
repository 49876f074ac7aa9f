/*
 * Turns the renderers of a world into SDL triangles and text, one camera view at a time, with no
 * depth buffer: whatever is painted later lies on top. Draw gathers and poses the renderers once a
 * frame and keeps them in frameDrawn_, which DrawView reuses until EndFrame. DrawInViewport runs
 * both: it lets each renderer that passes the culling build its mesh into builder_, sorts the
 * parts, then sends their faces through EmitItem and Emit into vertices_ and runs_, which Flush
 * hands to SDL. The overlay and the labels come last.
 */
#include "render/SceneRenderer.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/visual/Camera.h"
#include "platform/visual/GraphicsQuality.h"
#include "platform/visual/Renderer.h"
#include "platform/visual/Visibility.h"
#include "render/FigurePoser.h"
#include "render/FontCache.h"
#include "render/SpriteTextures.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

Uint8 Channel(float v) {
    return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, FontCache& fonts, SpriteTextures& sprites)
    : renderer_(renderer), fonts_(fonts), sprites_(sprites) {}

// Gathers the renderers, drops the shadows and effects the quality preset turns off, and poses the
// figures that are left. The posing has to be done before DrawInViewport asks for bounds and
// meshes. Without a GraphicsQuality service nothing is dropped.
std::vector<Renderer*> SceneRenderer::Drawn(World& world) {
    std::vector<Renderer*> renderers = Renderer::All(world);
    if (const GraphicsQuality* quality = world.GetService<GraphicsQuality>()) {
        const GraphicsQuality::Preset& preset = quality->preset();
        const std::size_t before = renderers.size();
        std::erase_if(renderers, [&](const Renderer* r) {
            return (r->detail == Renderer::Detail::Shadow && !preset.shadows) ||
                   (r->detail == Renderer::Detail::Effect && !preset.effects);
        });
        stats_.renderersLeftOut += int(before - renderers.size());
    }
    // Figures take the pose of their animation this frame.
    for (Renderer* r : renderers) {
        if (auto* figure = dynamic_cast<FigureRenderer*>(r))
            FigurePoser::Apply(*figure, figure->gameObject().GetComponent<Animator>(), world.time().time);
    }
    return renderers;
}

// The counts start from zero here and DrawView adds to them, so they cover the frame's views as
// well. frameDrawn_ holds plain pointers: the renderers in it must live for as long as DrawView
// may still use them.
bool SceneRenderer::Draw(World& world, glm::ivec2 outputSize) {
    stats_ = {};
    frameDrawn_.clear();
    std::vector<Camera*> cameras = Camera::AllCameras(world);
    if (cameras.empty() || outputSize.x <= 0 || outputSize.y <= 0) return false;
    frameDrawn_ = Drawn(world);
    for (const Camera* camera : cameras) DrawCamera(*camera, frameDrawn_, outputSize);
    SDL_RenderSetClipRect(renderer_, nullptr);
    return true;
}

void SceneRenderer::DrawView(World& world, const Camera& camera, const SDL_FRect& viewport) {
    if (viewport.w < 1 || viewport.h < 1) return;
    // The views of a frame draw what its scene pass gathered and posed, not all of it again.
    if (frameDrawn_.empty()) {
        DrawInViewport(camera, Drawn(world), viewport, false);
    } else {
        DrawInViewport(camera, frameDrawn_, viewport, false);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SceneRenderer::DrawCamera(const Camera& camera, const std::vector<Renderer*>& renderers,
                               glm::ivec2 outputSize) {
    const glm::vec2 screen(outputSize);
    // With a screen 720 high, a camera rect at y 0 and 360 high gets a viewport that starts 720 -
    // 0 - 360 = 360 down, the lower half.
    const ViewRect pixels = camera.pixelRect(screen);
    if (pixels.width <= 0 || pixels.height <= 0) return;
    // Drawing coordinates run down from the top; the viewport is given from the bottom.
    const SDL_FRect viewport{pixels.x, screen.y - pixels.y - pixels.height, pixels.width, pixels.height};
    DrawInViewport(camera, renderers, viewport, true);
}

// Draws one view from background to labels. The views share builder_, items_ and labels_, which
// are refilled here, so the overlay callback must not start another view: that would clear this
// one's labels before PlaceLabels reads them.
void SceneRenderer::DrawInViewport(const Camera& camera, const std::vector<Renderer*>& renderers,
                                   const SDL_FRect& viewport, bool overlays) {
    ++stats_.cameras;
    SDL_Rect clip{int(std::floor(viewport.x)), int(std::floor(viewport.y)), int(std::ceil(viewport.w)),
                  int(std::ceil(viewport.h))};
    SDL_RenderSetClipRect(renderer_, &clip);
    if (camera.clearBackground) {
        SDL_Color bg = ToSdl(camera.backgroundColor);
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer_, &width, &height);
        // SDL_RenderClear ignores the clip rect, so it fits only a view that covers the whole
        // output; from a smaller one it would wipe what other cameras have drawn around it.
        if (clip.x <= 0 && clip.y <= 0 && clip.x + clip.w >= width && clip.y + clip.h >= height) {
            // The whole output: a clear, which a driver does far faster than painting a rectangle.
            SDL_RenderClear(renderer_);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(renderer_, &clip);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        }
    }

    const glm::mat4 view = camera.worldToCameraMatrix();
    const glm::mat4 projection = camera.projectionMatrix(viewport.w / viewport.h);
    const auto planes = Visibility::FrustumPlanes(projection * view);
    const Transform& eye = camera.transform();

    ViewContext context{eye.position(), eye.forward(), eye.right(), eye.up(), camera.orthographic};
    builder_.Clear();
    items_.clear();
    // Pixels per world unit at unit distance (perspective) or anywhere (orthographic).
    const float pixelsPerUnit =
        camera.orthographic
            ? viewport.h / (2 * std::max(camera.orthographicSize, 1e-4f))
            : viewport.h / (2 * std::tan(glm::radians(std::max(camera.fieldOfView, 1.0f)) / 2));
    for (const Renderer* r : renderers) {
        const Bounds bounds = r->bounds();
        if (!camera.DrawsLayer(r->gameObject().layer) || !Visibility::Intersects(bounds, planes)) {
            ++stats_.renderersCulled;
            continue;
        }
        // Shapes too small to cover a pixel or two (figures and pick-ups in a map view) are left
        // out; points (labels) are not shapes.
        const float extent = glm::length(bounds.size());
        if (extent > 0 && minPixels > 0) {
            const float distance = camera.orthographic
                                       ? 1.0f
                                       : std::max(1e-3f, glm::distance(bounds.center(), context.position));
            if (extent * pixelsPerUnit / distance < minPixels) {
                ++stats_.renderersCulled;
                continue;
            }
        }
        int first = int(builder_.faces().size());
        r->BuildMesh(builder_, context);
        ++stats_.renderersDrawn;
        AddItems(*r, first, view);
    }
    // The sorting order beats distance: a part with order 1 is painted after one with order 0 even
    // when it is farther. View-space z grows away from the eye, so the larger depth goes first.
    // The index settles ties, because std::sort does not keep equal items in place and they could
    // swap between frames.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.index < b.index;
    });
    const glm::mat4 viewProjection = projection * view;
    for (const Item& item : items_) {
        EmitItem(item, view, viewProjection, viewport, camera.orthographic, context.position,
                 context.forward);
    }
    // The triangles have to reach SDL before the overlay and the labels; anything drawn straight
    // to the renderer earlier would end up underneath them.
    Flush();
    if (overlays && overlay) overlay(camera, viewProjection, viewport);
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, nullptr, &outputHeight);
    if (viewport.h >= minLabelViewportShare * float(outputHeight)) {
        PlaceLabels(view, viewProjection, viewport);
        DrawLabels();
    }
}

// Splits the faces from first on into one item per part. With parts 0, 0, 1, 0 the spans are 0 to
// 4 for part 0 and 2 to 3 for part 1, ends excluded; they may overlap, so EmitItem checks the part
// of each face again. A renderer that added no faces gets no item.
void SceneRenderer::AddItems(const Renderer& renderer, int first, const glm::mat4& view) {
    const std::vector<MeshFace>& faces = builder_.faces();
    const int end = int(faces.size());
    // Most shapes are one part; the parts of the others come in runs. One pass gathers each
    // part's bounds (a shape of many parts, like the zone's edge, stays linear).
    parts_.clear();
    for (int i = first; i < end; ++i) {
        const int part = faces[i].style.part;
        PartBounds* entry = nullptr;
        if (!parts_.empty() && parts_.back().part == part) {
            entry = &parts_.back();
        } else {
            for (PartBounds& known : parts_)
                if (known.part == part) entry = &known;
            if (!entry) entry = &parts_.emplace_back(PartBounds{part, 0, i, i, {}});
        }
        entry->endFace = i + 1;
        for (const glm::vec3& p : faces[i].points) entry->bounds.Encapsulate(p);
        // The last face of a part decides for all of it, so the faces of one part need the same
        // orderOffset.
        entry->orderOffset = faces[i].style.orderOffset;
    }
    for (const PartBounds& entry : parts_) {
        float depth = (view * glm::vec4(entry.bounds.center(), 1.0f)).z;
        // Only the span where the part's faces lie is walked when it is drawn.
        items_.push_back({renderer.sortingOrder + entry.orderOffset, depth, int(items_.size()),
                          entry.firstFace, entry.endFace, entry.part});
    }
}

void SceneRenderer::EmitItem(const Item& item, const glm::mat4& view, const glm::mat4& viewProjection,
                             const SDL_FRect& viewport, bool orthographic, glm::vec3 eye, glm::vec3 forward) {
    std::vector<MeshFace>& faces = builder_.faces();
    order_.clear();
    for (int i = item.first; i < item.end; ++i) {
        MeshFace& face = faces[i];
        if (face.style.part != item.part) continue;
        // In an orthographic view the lines of sight are parallel, so forward serves for each
        // face; in perspective the direction runs from the eye to the face.
        glm::vec3 toFace = orthographic ? forward : face.centroid() - eye;
        bool front = glm::dot(face.normal, toFace) < 0;
        switch (face.style.cull) {
            case FaceCull::Back:
                if (!front) continue;
                break;
            case FaceCull::Front:
                if (front) continue;
                break;
            // The flip changes the mesh in builder_ itself, but lasts only for this view, as
            // DrawInViewport builds the meshes anew.
            case FaceCull::None:
                if (!front) face.normal = -face.normal;  // light the side we see
                break;
        }
        if (face.style.color.a <= 0) continue;
        // The view-space depth of the face's middle: one row of the view matrix.
        const glm::vec3 middle = (face.points[0] + face.points[1] + face.points[2]) / 3.0f;
        const float depth =
            view[0][2] * middle.x + view[1][2] * middle.y + view[2][2] * middle.z + view[3][2];
        order_.push_back({i, face.style.pass, depth});
    }
    // The pass outranks the depth, so a face of pass 1 covers one of pass 0 in the same part even
    // from behind. Faces equal in both keep the order the mesh was built in.
    std::stable_sort(order_.begin(), order_.end(), [](const FaceRef& a, const FaceRef& b) {
        if (a.pass != b.pass) return a.pass < b.pass;
        return a.depth > b.depth;
    });
    for (const FaceRef& ref : order_) {
        const MeshFace& face = faces[ref.face];
        Color c = face.style.lit ? light.Shade(face.style.color, face.normal) : face.style.color;
        SDL_Texture* texture = face.style.sprite ? sprites_.Find(*face.style.sprite) : nullptr;
        polygon_.clear();
        for (int k = 0; k < 3; ++k)
            polygon_.push_back({viewProjection * glm::vec4(face.points[k], 1.0f), face.uv[k]});
        Emit(polygon_, viewport, ToSdl(c), texture);
    }
}

void SceneRenderer::PlaceLabels(const glm::mat4& view, const glm::mat4& viewProjection,
                                const SDL_FRect& viewport) {
    labels_.clear();
    for (MeshLabel& label : builder_.labels()) {
        glm::vec4 clip = viewProjection * glm::vec4(label.position, 1.0f);
        if (clip.w <= 1e-6f) continue;
        glm::vec3 ndc = glm::vec3(clip) / clip.w;
        // The 1.2 leaves room for text whose middle lies just outside the view: at x 1.1 it is
        // 0.05 of the viewport's width past the edge, and the clip rect cuts what sticks out.
        if (std::fabs(ndc.x) > 1.2f || std::fabs(ndc.y) > 1.2f || ndc.z < -1 || ndc.z > 1) continue;
        glm::vec2 at(viewport.x + (ndc.x * 0.5f + 0.5f) * viewport.w,
                     viewport.y + (0.5f - ndc.y * 0.5f) * viewport.h);
        float depth = (view * glm::vec4(label.position, 1.0f)).z;
        labels_.push_back({std::move(label), at, depth});
    }
}

// Cuts the polygon to the view, then appends it as a fan of triangles round its first point: 5
// points left after the cut give 3 triangles. The cut must come before place, which divides by w.
// Fewer than 3 points enclose nothing and are dropped.
void SceneRenderer::Emit(std::vector<ClipVertex>& polygon, const SDL_FRect& viewport, SDL_Color color,
                         SDL_Texture* texture) {
    ClipPolygon::ToView(polygon, scratch_);
    if (polygon.size() < 3) return;
    const bool opaque = !texture && color.a == 255;
    // A run takes only neighbours, as the painting order forbids gathering like ones from further
    // on: two opaque triangles, a translucent one and another opaque one make runs starting at
    // vertices 0, 6 and 9.
    if (runs_.empty() || runs_.back().texture != texture || runs_.back().opaque != opaque)
        runs_.push_back({texture, int(vertices_.size()), opaque});
    auto place = [&](const ClipVertex& v) {
        glm::vec3 ndc = glm::vec3(v.clip) / v.clip.w;
        SDL_Vertex out;
        out.position = {viewport.x + (ndc.x * 0.5f + 0.5f) * viewport.w,
                        viewport.y + (0.5f - ndc.y * 0.5f) * viewport.h};
        out.color = color;
        out.tex_coord = {v.uv.x, v.uv.y};
        return out;
    };
    SDL_Vertex first = place(polygon[0]);
    SDL_Vertex previous = place(polygon[1]);
    for (std::size_t i = 2; i < polygon.size(); ++i) {
        SDL_Vertex next = place(polygon[i]);
        vertices_.push_back(first);
        vertices_.push_back(previous);
        vertices_.push_back(next);
        stats_.pixels +=
            std::fabs((previous.position.x - first.position.x) * (next.position.y - first.position.y) -
                      (next.position.x - first.position.x) * (previous.position.y - first.position.y)) *
            0.5;
        previous = next;
        ++stats_.triangles;
    }
}

void SceneRenderer::Flush() {
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        int first = runs_[i].first;
        int end = i + 1 < runs_.size() ? runs_[i + 1].first : int(vertices_.size());
        if (end > first) {
            SDL_SetRenderDrawBlendMode(renderer_, runs_[i].opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(renderer_, runs_[i].texture, &vertices_[first], end - first, nullptr, 0);
            ++stats_.drawCalls;
        }
    }
    // Blending is left on for what draws next, such as the overlay, since the last run may have
    // turned it off.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    runs_.clear();
    vertices_.clear();
}

void SceneRenderer::DrawLabels() {
    std::stable_sort(labels_.begin(), labels_.end(),
                     [](const PlacedLabel& a, const PlacedLabel& b) { return a.depth > b.depth; });
    for (const PlacedLabel& placed : labels_) {
        const MeshLabel& label = placed.label;
        FontCache::TextPicture picture =
            fonts_.Text(label.text, int(std::lround(label.fontSize)), label.bold);
        if (!picture.texture) continue;
        SDL_Color c = ToSdl(label.color);
        // SDL keeps a texture's colour and alpha factors until they are set again, so both are set
        // for each label in case another shares the picture.
        SDL_SetTextureColorMod(picture.texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(picture.texture, c.a);
        SDL_FRect target{placed.at.x - picture.width * 0.5f, placed.at.y - picture.height * 0.5f,
                         float(picture.width), float(picture.height)};
        SDL_RenderCopyF(renderer_, picture.texture, nullptr, &target);
        ++stats_.labels;
    }
    labels_.clear();
}

}  // namespace kestrel
