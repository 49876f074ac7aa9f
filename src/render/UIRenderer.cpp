#include "render/UIRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIDrawItem.h"
#include "platform/ui/UISystem.h"
#include "render/FontCache.h"
#include "render/SpriteTextures.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace kestrel {

namespace {

Uint8 Channel(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color ToSdl(Color c, float alpha) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a * alpha)}; }

// Where the ray from the rect's centre at `angle` leaves the rect (half sizes hw, hh).
glm::vec2 OnRectEdge(glm::vec2 center, float hw, float hh, float angle) {
    glm::vec2 d(std::cos(angle), std::sin(angle));
    float tx = std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e30f;
    float ty = std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e30f;
    return center + d * std::min(tx, ty);
}

struct Line {
    std::vector<std::pair<std::string, Color>> pieces;
    int width = 0;
};

}  // namespace

UIRenderer::UIRenderer(SDL_Renderer* renderer, FontCache& fonts, SpriteTextures& sprites)
    : renderer_(renderer), fonts_(fonts), sprites_(sprites) {}

SDL_FPoint UIRenderer::ToOutput(glm::vec2 p) const { return {p.x * scale_.x, outputHeight_ - p.y * scale_.y}; }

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
        if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
            DrawImage(*image, item.alpha / std::max(image->color().a, 1e-6f));
            ++drawn;
        } else if (const auto* text = dynamic_cast<const Text*>(item.graphic)) {
            DrawText(*text, item.alpha / std::max(text->color().a, 1e-6f));
            ++drawn;
        }
    }
    return drawn;
}

void UIRenderer::Polygon(const std::vector<glm::vec2>& local, const Image& image, SDL_Color color,
                         SDL_Texture* texture) {
    if (local.size() < 3) return;
    const RectTransform& rt = image.rectTransform();
    const UIRect r = rt.rect();
    auto vertex = [&](glm::vec2 p) {
        SDL_Vertex v;
        v.position = ToOutput(rt.LocalPointToScreen(p));
        v.color = color;
        // Pictures run from the top-left of the rect.
        v.tex_coord = {r.width > 0 ? (p.x - r.x) / r.width : 0, r.height > 0 ? 1 - (p.y - r.y) / r.height : 0};
        return v;
    };
    vertices_.clear();
    SDL_Vertex first = vertex(local[0]);
    SDL_Vertex previous = vertex(local[1]);
    for (std::size_t i = 2; i < local.size(); ++i) {
        SDL_Vertex next = vertex(local[i]);
        vertices_.insert(vertices_.end(), {first, previous, next});
        previous = next;
    }
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), nullptr, 0);
}

void UIRenderer::DrawImage(const Image& image, float groupAlpha) {
    Color tint = image.color();
    // A button greys out or darkens while pressed everything drawn on it and below it.
    if (const Button* button = image.gameObject().GetComponentInParent<Button>()) {
        if (button->greyOut) {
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
        Polygon({{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}}, image, color,
                texture);
        return;
    }
    switch (image.fillMethod) {
        case Image::FillMethod::Horizontal: {
            float w = r.width * fill;
            float x0 = image.fillOrigin == 1 ? r.x + r.width - w : r.x;
            Polygon({{x0, r.y}, {x0, r.y + r.height}, {x0 + w, r.y + r.height}, {x0 + w, r.y}}, image, color, texture);
            break;
        }
        case Image::FillMethod::Vertical: {
            float h = r.height * fill;
            float y0 = image.fillOrigin == 1 ? r.y + r.height - h : r.y;
            Polygon({{r.x, y0}, {r.x, y0 + h}, {r.x + r.width, y0 + h}, {r.x + r.width, y0}}, image, color, texture);
            break;
        }
        case Image::FillMethod::Radial360: {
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
                float progress = std::fmod((a - start) * dir + 4 * glm::two_pi<float>(), glm::two_pi<float>());
                if (progress > 0 && progress < sweep) steps.push_back(progress);
            }
            std::sort(steps.begin(), steps.end());
            std::vector<glm::vec2> fan{c};
            for (float s : steps) fan.push_back(OnRectEdge(c, hw, hh, start + dir * s));
            Polygon(fan, image, color, texture);
            break;
        }
    }
}

void UIRenderer::DrawText(const Text& text, float groupAlpha) {
    if (text.text().empty()) return;
    const Canvas* canvas = text.canvas();
    const float unitScale = (canvas ? canvas->scaleFactorInUse() : 1.0f) * scale_.y;
    const int pixelSize = std::max(4, int(std::lround(text.fontSize * unitScale)));
    const bool bold = false;

    std::vector<Line> lines(1);
    auto add = [&](const std::string& piece, Color color) {
        if (piece.empty()) return;
        lines.back().pieces.emplace_back(piece, color);
        lines.back().width += fonts_.Measure(piece, pixelSize, bold).first;
    };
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
    const float blockHeight = float(skip) * float(lines.size());

    // The rect on the output, y down.
    const UIRect world = text.rectTransform().worldRect();
    const SDL_FPoint topLeft = ToOutput({world.x, world.y + world.height});
    const float w = world.width * scale_.x, h = world.height * scale_.y;
    const int align = int(text.alignment);
    const int column = align % 3;  // left, centre, right
    const int row = align / 3;     // upper, middle, lower
    float y = topLeft.y + (row == 0 ? 0 : row == 1 ? (h - blockHeight) * 0.5f : h - blockHeight);
    for (const Line& line : lines) {
        float x = topLeft.x + (column == 0 ? 0 : column == 1 ? (w - float(line.width)) * 0.5f : w - float(line.width));
        for (const auto& [piece, color] : line.pieces) {
            FontCache::TextPicture picture = fonts_.Text(piece, pixelSize, bold);
            if (!picture.texture) continue;
            SDL_Color c = ToSdl(color, groupAlpha);
            SDL_SetTextureColorMod(picture.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(picture.texture, c.a);
            SDL_FRect target{std::round(x), std::round(y), float(picture.width), float(picture.height)};
            SDL_RenderCopyF(renderer_, picture.texture, nullptr, &target);
            x += float(picture.width);
        }
        y += float(skip);
    }
}

}  // namespace kestrel
