#include "render/FrameRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace kestrel {

FrameRenderer::FrameRenderer(RenderDevice& device, const std::filesystem::path& fontDirectory)
    : device_(device),
      fonts_(device.renderer(), fontDirectory),
      sprites_(device.renderer()),
      scene_(device.renderer(), fonts_, sprites_),
      ui_(device.renderer(), fonts_, sprites_) {}

void FrameRenderer::Render(World& world) {
    SDL_Renderer* r = device_.renderer();
    auto channel = [](float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, channel(backgroundColor.r), channel(backgroundColor.g),
                           channel(backgroundColor.b), 255);
    SDL_RenderClear(r);
    glm::ivec2 output = device_.outputSize();
    stats_.worldUiGraphics = 0;
    scene_.overlay = [&](const Camera& camera, const glm::mat4& viewProjection, const SDL_FRect& viewport) {
        stats_.worldUiGraphics += ui_.DrawWorldCanvases(world, camera, viewProjection, viewport);
    };
    scene_.Draw(world, output);
    scene_.overlay = nullptr;
    stats_.scene = scene_.stats();
    stats_.uiGraphics = ui_.Draw(world, output);
    fonts_.EndFrame();
}

}  // namespace kestrel
