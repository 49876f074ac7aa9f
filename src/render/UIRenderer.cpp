/*
 * Draws the user interface with SDL: screen graphics in the order of the UI system's draw list,
 * and world-space canvases through a camera, the farthest first. Both ways give a graphic a
 * mapping or a box in output pixels and leave the rest to DrawImage and DrawText. Images become
 * triangles that Polygon gathers in batch_ for as long as the texture stays the same; text is
 * copied straight to the renderer. Whatever does not go through batch_ must call FlushBatch first,
 * or it would end up under graphics that should lie below it.
 */
#include "render/UIRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIDrawItem.h"
#include "platform/ui/UISceneView.h"
#include "platform/ui/UISystem.h"
#include "platform/visual/Camera.h"
#include "render/FontCache.h"
#include "render/SpriteTextures.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace kestrel {

namespace {

Uint8 Channel(float v) {
    return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(Color c, float alpha) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a * alpha)};
}

// Where the ray from the rect's centre at `angle` leaves the rect (half sizes hw, hh).
glm::vec2 OnRectEdge(glm::vec2 center, float hw, float hh, float angle) {
    glm::vec2 d(std::cos(angle), std::sin(angle));
    // The side reached first is where the ray leaves. A ray nearly parallel to one pair of sides
    // gets 1e30 for that pair, so the other decides: with half sizes 2 and 1, angle 0 gives tx 2
    // and a point 2 to the right of the centre.
    float tx = std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e30f;
    float ty = std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e30f;
    return center + d * std::min(tx, ty);
}

// One line of text being laid out: its pieces, each in its own colour, and the sum of their
// widths, which must be known before a centred or right-aligned line can be placed.
struct Line {
    std::vector<std::pair<std::string, Color>> pieces;
    int width = 0;
};

}  // namespace

UIRenderer::UIRenderer(SDL_Renderer* renderer, FontCache& fonts, SpriteTextures& sprites)
    : renderer_(renderer), fonts_(fonts), sprites_(sprites) {}

// UI points count up from the bottom, output pixels down from the top. With scale 2 and an output
// 1440 high, (10, 20) becomes (20, 1400).
SDL_FPoint UIRenderer::ToOutput(glm::vec2 p) const {
    return {p.x * scale_.x, outputHeight_ - p.y * scale_.y};
}

int UIRenderer::Draw(World& world, glm::ivec2 outputSize) {
    UISystem* ui = world.GetSystem<UISystem>();
    if (!ui || outputSize.x <= 0 || outputSize.y <= 0) return 0;
    const glm::vec2 screen = ui->screenSize();
    scale_ = {float(outputSize.x) / screen.x, float(outputSize.y) / screen.y};
    outputHeight_ = float(outputSize.y);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    int drawn = 0;
    for (const UIDrawItem& item : ui->DrawList()) {
        if (item.alpha <= 0) continue;
        // ToSdl multiplies by the graphic's own alpha again, so that is divided out here: a
        // graphic of alpha 0.5 with an item alpha of 0.25 gets a group alpha of 0.5, and 0.5 * 0.5
        // is 0.25 once more. The 1e-6 guards against dividing by zero.
        const float groupAlpha = item.alpha / std::max(item.graphic->color().a, 1e-6f);
        const RectTransform& rt = item.graphic->rectTransform();
        if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
            const glm::mat3 toScreen = rt.localToScreenMatrix();
            DrawImage(*image, groupAlpha,
                      [&](glm::vec2 p) { return ToOutput(glm::vec2(toScreen * glm::vec3(p, 1.0f))); });
            ++drawn;
        } else if (const auto* view = dynamic_cast<const UISceneView*>(item.graphic)) {
            if (!sceneView || item.alpha < view->minAlpha) continue;
            FlushBatch();
            ++drawCalls_;
            const UIRect rect = rt.worldRect();
            const SDL_FPoint topLeft = ToOutput({rect.x, rect.y + rect.height});
            sceneView(*view, {topLeft.x, topLeft.y, rect.width * scale_.x, rect.height * scale_.y});
            // The callback may leave its own clip rect and blend mode behind, which would cut or
            // overwrite the items that follow.
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            ++drawn;
        } else if (const auto* text = dynamic_cast<const Text*>(item.graphic)) {
            // Screen pixels per unit of the text's own rect: the canvas scale and every
            // transform scale above it, so a text scaled to nothing draws nothing.
            const float perUnit = glm::length(glm::vec2(rt.localToScreenMatrix()[1]));
            if (perUnit < 1e-4f) continue;
            const UIRect world = rt.worldRect();
            const SDL_FPoint topLeft = ToOutput({world.x, world.y + world.height});
            DrawText(*text, groupAlpha,
                     {topLeft.x, topLeft.y, world.width * scale_.x, world.height * scale_.y},
                     perUnit * scale_.y);
            ++drawn;
        }
    }
    FlushBatch();
    return drawn;
}

// Draws the world-space canvases on the camera's layers and returns the number of graphics drawn.
// Only root canvases are taken, as collect walks the whole tree below one and a nested canvas
// would be drawn twice. The clip rect and the blend mode are the caller's to set; neither is
// touched here.
int UIRenderer::DrawWorldCanvases(World& world, const Camera& camera, const glm::mat4& viewProjection,
                                  const SDL_FRect& viewport) {
    UISystem* ui = world.GetSystem<UISystem>();
    if (!ui) return 0;
    struct Placed {
        const Canvas* canvas;
        float depth;
    };
    std::vector<Placed> canvases;
    for (const Canvas* c : ui->canvases()) {
        if (c->renderMode != Canvas::RenderMode::WorldSpace || !c->isRootCanvas()) continue;
        if (!c->isActiveAndEnabled() || !camera.DrawsLayer(c->gameObject().layer)) continue;
        glm::vec4 clip = viewProjection * glm::vec4(c->transform().position(), 1.0f);
        if (clip.w <= 1e-4f) continue;  // behind the camera
        canvases.push_back({c, clip.w});
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Placed& a, const Placed& b) { return a.depth > b.depth; });

    int drawn = 0;
    std::vector<const Graphic*> graphics;
    for (const Placed& placed : canvases) {
        graphics.clear();
        // Parents under children, earlier siblings under later ones: the order of the tree.
        std::function<void(const Transform&)> collect = [&](const Transform& t) {
            if (!t.gameObject().activeInHierarchy()) return;
            for (const Graphic* g : t.gameObject().GetComponents<Graphic>()) {
                if (g->isActiveAndEnabled()) graphics.push_back(g);
            }
            for (int i = 0; i < t.childCount(); ++i) collect(*t.GetChild(i));
        };
        collect(placed.canvas->transform());
        for (const Graphic* g : graphics) {
            const float alpha = g->drawnAlpha() / std::max(g->color().a, 1e-6f);
            if (alpha <= 0 || g->color().a <= 0) continue;
            const glm::mat4 toClip = viewProjection * g->transform().localToWorldMatrix();
            bool behind = false;
            // A point at or behind the eye has no place on the screen. Its w is raised to 1e-4 so
            // the division stays finite, and behind tells the loop to drop the whole graphic. Once
            // the four corners pass, points inside the rect pass too, as w changes linearly across
            // it.
            PointMap map = [&](glm::vec2 p) {
                glm::vec4 clip = toClip * glm::vec4(p, 0.0f, 1.0f);
                if (clip.w <= 1e-4f) {
                    behind = true;
                    clip.w = 1e-4f;
                }
                return SDL_FPoint{viewport.x + (clip.x / clip.w * 0.5f + 0.5f) * viewport.w,
                                  viewport.y + (0.5f - clip.y / clip.w * 0.5f) * viewport.h};
            };
            const UIRect r = g->rectTransform().rect();
            SDL_FPoint corners[4] = {map({r.x, r.y}), map({r.x, r.y + r.height}),
                                     map({r.x + r.width, r.y + r.height}), map({r.x + r.width, r.y})};
            if (behind) continue;
            if (const auto* image = dynamic_cast<const Image*>(g)) {
                DrawImage(*image, alpha, map);
            } else if (const auto* text = dynamic_cast<const Text*>(g)) {
                // Text is not tilted with its canvas: it is drawn upright in the box round the
                // four projected corners.
                float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
                for (const SDL_FPoint& c : corners) {
                    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y),
                    y1 = std::max(y1, c.y);
                }
                // The left edge as projected gives the scale: 50 pixels for a rect 100 high make
                // 0.5, so a font size of 24 becomes 12 pixels.
                float perUnit =
                    r.height > 0
                        ? std::hypot(corners[1].x - corners[0].x, corners[1].y - corners[0].y) / r.height
                        : 0;
                if (perUnit <= 0) continue;
                DrawText(*text, alpha, {x0, y0, x1 - x0, y1 - y0}, perUnit);
            }
            ++drawn;
        }
    }
    FlushBatch();
    return drawn;
}

// Adds the polygon to the batch as a fan round its first point, so the others must follow in order
// round that point, as in a convex outline or a slice that starts at its centre. Texture
// coordinates come from the image's whole rect, not from the points given: a bar filled to a half
// shows part of the picture instead of squeezing all of it.
void UIRenderer::Polygon(const std::vector<glm::vec2>& local, const Image& image, const PointMap& map,
                         SDL_Color color, SDL_Texture* texture) {
    if (local.size() < 3) return;
    const UIRect r = image.rectTransform().rect();
    auto vertex = [&](glm::vec2 p) {
        SDL_Vertex v;
        v.position = map(p);
        v.color = color;
        // Pictures run from the top-left of the rect.
        v.tex_coord = {r.width > 0 ? (p.x - r.x) / r.width : 0,
                       r.height > 0 ? 1 - (p.y - r.y) / r.height : 0};
        return v;
    };
    if (!batch_.empty() && batchTexture_ != texture) FlushBatch();
    batchTexture_ = texture;
    SDL_Vertex first = vertex(local[0]);
    SDL_Vertex previous = vertex(local[1]);
    for (std::size_t i = 2; i < local.size(); ++i) {
        SDL_Vertex next = vertex(local[i]);
        batch_.insert(batch_.end(), {first, previous, next});
        previous = next;
    }
}

void UIRenderer::FlushBatch() {
    if (batch_.empty()) return;
    SDL_RenderGeometry(renderer_, batchTexture_, batch_.data(), int(batch_.size()), nullptr, 0);
    batch_.clear();
    ++drawCalls_;
}

void UIRenderer::DrawImage(const Image& image, float groupAlpha, const PointMap& map) {
    Color tint = image.color();
    // A button greys out or darkens while pressed everything drawn on it and below it.
    if (const Button* button = image.gameObject().GetComponentInParent<Button>()) {
        if (button->greyOut) {
            // Pure red has a grey of 0.3 and comes out as 0.21 in each channel. A button that is
            // both greyed out and pressed takes the grey.
            float grey = tint.r * 0.3f + tint.g * 0.59f + tint.b * 0.11f;
            tint = {grey * 0.7f, grey * 0.7f, grey * 0.7f, tint.a};
        } else if (button->pressed()) {
            tint = {tint.r * 0.8f, tint.g * 0.8f, tint.b * 0.8f, tint.a};
        }
    }
    SDL_Color color = ToSdl(tint, groupAlpha);
    if (color.a == 0) return;
    SDL_Texture* texture = image.sprite.empty() ? nullptr : sprites_.Find(image.sprite);
    UIRect r = image.DrawRect(image.rectTransform().rect(), sprites_.Aspect(image.sprite));
    if (r.width <= 0 || r.height <= 0) return;
    const float fill = image.fillAmount();
    if (image.type == Image::Type::Filled && fill <= 0) return;
    if (image.type != Image::Type::Filled || fill >= 1) {
        Polygon({{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}},
                image, map, color, texture);
        return;
    }
    switch (image.fillMethod) {
        case Image::FillMethod::Horizontal: {
            // With a width of 200, a fill of 0.25 gives 50; origin 1 keeps the right edge in place
            // by starting 150 from the left.
            float w = r.width * fill;
            float x0 = image.fillOrigin == 1 ? r.x + r.width - w : r.x;
            Polygon({{x0, r.y}, {x0, r.y + r.height}, {x0 + w, r.y + r.height}, {x0 + w, r.y}}, image, map,
                    color, texture);
            break;
        }
        case Image::FillMethod::Vertical: {
            float h = r.height * fill;
            float y0 = image.fillOrigin == 1 ? r.y + r.height - h : r.y;
            Polygon({{r.x, y0}, {r.x, y0 + h}, {r.x + r.width, y0 + h}, {r.x + r.width, y0}}, image, map,
                    color, texture);
            break;
        }
        case Image::FillMethod::Radial360: {
            // The slice is a fan round the centre, its rim points found by the angle turned since
            // the start. Origin 0 starts at the bottom, 1 at the right, 2 at the top and 3 at the
            // left.
            const glm::vec2 c = r.center();
            const float hw = r.width * 0.5f, hh = r.height * 0.5f;
            // Start at the origin's edge; clockwise turns towards smaller angles (y is up).
            float start = glm::half_pi<float>() * float(image.fillOrigin) - glm::half_pi<float>();
            float dir = image.fillClockwise ? -1.0f : 1.0f;
            float sweep = glm::two_pi<float>() * fill;
            std::vector<float> steps;
            const int n = 48;
            for (int i = 0; i <= n; ++i) steps.push_back(sweep * float(i) / float(n));
            // The corners, so the slice keeps the rect's square edges.
            for (int k = 0; k < 4; ++k) {
                glm::vec2 corner((k == 0 || k == 3) ? hw : -hw, k < 2 ? hh : -hh);
                float a = std::atan2(corner.y, corner.x);
                // Adding four full turns keeps fmod's argument positive, so the result lies from 0
                // to below a full turn. From the bottom of a square, clockwise, the lower left
                // corner (-135 degrees) comes at (-135 + 90) * -1 = 45 degrees, so a quarter fill
                // includes it.
                float progress =
                    std::fmod((a - start) * dir + 4 * glm::two_pi<float>(), glm::two_pi<float>());
                if (progress > 0 && progress < sweep) steps.push_back(progress);
            }
            // Polygon needs the rim in order, and the corners were added at the end.
            std::sort(steps.begin(), steps.end());
            std::vector<glm::vec2> fan{c};
            for (float s : steps) fan.push_back(OnRectEdge(c, hw, hh, start + dir * s));
            Polygon(fan, image, map, color, texture);
            break;
        }
    }
}

// Lays the text out in lines first, measuring each, then draws them, because alignment needs the
// width of a line and the height of the block before the first piece is placed. There is no
// wrapping: a line breaks only at a newline. Text larger than the box runs over it, as nothing
// here cuts it.
void UIRenderer::DrawText(const Text& text, float groupAlpha, const SDL_FRect& box, float pixelsPerUnit) {
    if (text.text().empty()) return;
    const int pixelSize = std::max(4, int(std::lround(text.fontSize * pixelsPerUnit)));
    const bool bold = false;

    std::vector<Line> lines(1);
    auto add = [&](const std::string& piece, Color color) {
        if (piece.empty()) return;
        lines.back().pieces.emplace_back(piece, color);
        lines.back().width += fonts_.Measure(piece, pixelSize, bold).first;
    };
    // A newline closes the current line and opens another even at the very end of the text, where
    // it leaves an empty line that still counts in the block's height.
    for (const TextRun& run : text.runs()) {
        std::size_t from = 0;
        while (true) {
            std::size_t nl = run.text.find('\n', from);
            add(run.text.substr(from, nl == std::string::npos ? std::string::npos : nl - from), run.color);
            if (nl == std::string::npos) break;
            lines.emplace_back();
            from = nl + 1;
        }
    }
    const int skip = fonts_.LineSkip(pixelSize, bold);
    const float edge =
        text.outlineWidth > 0 ? std::max(1.0f, std::round(text.outlineWidth * pixelsPerUnit)) : 0;
    const float blockHeight = float(skip) * float(lines.size());

    const SDL_FPoint topLeft{box.x, box.y};
    const float w = box.w, h = box.h;
    // Alignment counts row by row, three to a row: 5 gives column 2 and row 1, right and middle.
    const int align = int(text.alignment);
    const int column = align % 3;  // left, centre, right
    const int row = align / 3;     // upper, middle, lower
    // In a box 100 high a block of 40 starts at 0, 30 or 60.
    float y = topLeft.y + (row == 0 ? 0 : row == 1 ? (h - blockHeight) * 0.5f : h - blockHeight);
    for (const Line& line : lines) {
        float x = topLeft.x + (column == 0   ? 0
                               : column == 1 ? (w - float(line.width)) * 0.5f
                                             : w - float(line.width));
        for (const auto& [piece, color] : line.pieces) {
            const int advance = fonts_.Measure(piece, pixelSize, bold).first;
            SDL_Color c = ToSdl(color, groupAlpha);
            if (edge > 0) {
                // One picture with its edge baked in, tinted by nothing but the fade.
                SDL_Color fill = ToSdl(color, 1);
                SDL_Color outline = ToSdl(text.outlineColor, 1);
                FontCache::TextPicture picture =
                    fonts_.OutlinedText(piece, pixelSize, bold, int(edge), fill, outline);
                if (picture.texture) {
                    SDL_FRect target{std::round(x) - edge, std::round(y) - edge, float(picture.width),
                                     float(picture.height)};
                    FlushBatch();
                    SDL_SetTextureColorMod(picture.texture, 255, 255, 255);
                    SDL_SetTextureAlphaMod(picture.texture, c.a);
                    SDL_RenderCopyF(renderer_, picture.texture, nullptr, &target);
                    ++drawCalls_;
                }
                // Advanced by the width of the plain text, without the outline, so the pieces of a
                // line join as they were measured.
                x += float(advance);
                continue;
            }
            FontCache::TextPicture picture = fonts_.Text(piece, pixelSize, bold);
            if (!picture.texture) continue;
            // Whole pixels keep the letters sharp; x itself keeps its fraction, so the rounding
            // does not add up along the line.
            SDL_FRect target{std::round(x), std::round(y), float(picture.width), float(picture.height)};
            FlushBatch();
            SDL_SetTextureColorMod(picture.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(picture.texture, c.a);
            SDL_RenderCopyF(renderer_, picture.texture, nullptr, &target);
            ++drawCalls_;
            x += float(picture.width);
        }
        y += float(skip);
    }
}

}  // namespace kestrel
