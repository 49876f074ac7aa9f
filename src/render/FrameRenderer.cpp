/*
 * Builds a frame in a fixed order, clear, scene, then UI, and decides when it and the frame before
 * reach the screen. Render does the drawing, sending the scene through a smaller texture when the
 * quality scale asks for it. Draw wraps Render with timing and with Show, which swaps a finished
 * frame at most once, tracked by shown_. After Draw the new frame stays unshown until the next
 * Draw or an explicit Show.
 */
#include "render/FrameRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/UISceneView.h"
#include "platform/visual/Camera.h"
#include "platform/visual/GraphicsQuality.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kestrel {

// The fonts and sprites are declared before the two renderers that are handed them, so they are
// built first and destroyed last.
FrameRenderer::FrameRenderer(RenderDevice& device, const std::filesystem::path& fontDirectory)
    : device_(device),
      fonts_(device.renderer(), fontDirectory),
      sprites_(device.renderer()),
      scene_(device.renderer(), fonts_, sprites_),
      ui_(device.renderer(), fonts_, sprites_) {}

FrameRenderer::~FrameRenderer() {
    if (sceneTarget_) SDL_DestroyTexture(sceneTarget_);
}

namespace {

// A world without the quality service draws at full scale.
float SceneScale(World& world) {
    const GraphicsQuality* quality = world.GetService<GraphicsQuality>();
    return quality ? std::clamp(quality->preset().resolutionScale, 0.1f, 1.0f) : 1.0f;
}

}  // namespace

void FrameRenderer::Draw(World& world) {
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point from) {
        return std::chrono::duration<double>(Clock::now() - from).count();
    };
    // A scene drawn into a texture of its own switches targets, which hands SDL's queue over
    // in the middle of the frame: the frame before must be shown first then.
    const bool overlap = device_.CanOverlap() && SceneScale(world) >= 1.0f;
    auto t = Clock::now();
    stats_.showSeconds = 0;
    if (!overlap) {
        Show();
        stats_.showSeconds = seconds(t);
        t = Clock::now();
    }
    // When overlapping, the new scene must not reach the driver before the swap below, or it would
    // be drawn into the picture about to be shown.
    startEarly_ = !overlap;
    Render(world);
    startEarly_ = true;
    stats_.buildSeconds = seconds(t);
    t = Clock::now();
    // Shows the previous frame when overlapping; otherwise that was done above and this returns at
    // once.
    Show();
    stats_.showSeconds += seconds(t);
    t = Clock::now();
    device_.Start();
    shown_ = false;
    stats_.startSeconds = seconds(t);
}

void FrameRenderer::Show() {
    if (shown_) return;
    device_.Swap();
    shown_ = true;
}

void FrameRenderer::Render(World& world) {
    SDL_Renderer* r = device_.renderer();
    auto channel = [](float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, channel(backgroundColor.r), channel(backgroundColor.g),
                           channel(backgroundColor.b), 255);
    SDL_RenderClear(r);
    glm::ivec2 output = device_.outputSize();
    stats_.worldUiGraphics = 0;
    ui_.TakeDrawCalls();
    scene_.overlay = [&](const Camera& camera, const glm::mat4& viewProjection, const SDL_FRect& viewport) {
        stats_.worldUiGraphics += ui_.DrawWorldCanvases(world, camera, viewProjection, viewport);
    };
    const float scale = SceneScale(world);
    // An output of 1920 x 1080 at scale 0.5 gives 960 x 540; the lower bound of 1 keeps a tiny
    // window from asking for an empty texture.
    const glm::ivec2 sceneSize{std::max(1, int(std::lround(output.x * scale))),
                               std::max(1, int(std::lround(output.y * scale)))};
    stats_.sceneSize = output;
    if (sceneSize != output) {
        // The texture is kept until the size changes. If it could not be made, the pointer stays
        // null and the next frame tries again.
        if (!sceneTarget_ || sceneTargetSize_ != sceneSize) {
            if (sceneTarget_) SDL_DestroyTexture(sceneTarget_);
            sceneTarget_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                             sceneSize.x, sceneSize.y);
            sceneTargetSize_ = sceneSize;
            if (sceneTarget_) SDL_SetTextureScaleMode(sceneTarget_, SDL_ScaleModeNearest);
        }
    }
    // If the texture is missing or cannot be made the target, the scene is drawn straight to the
    // output at full size.
    if (sceneSize != output && sceneTarget_ && SDL_SetRenderTarget(r, sceneTarget_) == 0) {
        SDL_SetRenderDrawColor(r, channel(backgroundColor.r), channel(backgroundColor.g),
                               channel(backgroundColor.b), 255);
        SDL_RenderClear(r);
        scene_.Draw(world, sceneSize);
        SDL_SetRenderTarget(r, nullptr);
        SDL_RenderSetClipRect(r, nullptr);
        SDL_RenderCopy(r, sceneTarget_, nullptr, nullptr);
        stats_.sceneSize = sceneSize;
    } else {
        scene_.Draw(world, output);
    }
    // The callback captures this call's locals by reference, so it must be gone before Render
    // returns; the same holds for sceneView below.
    scene_.overlay = nullptr;
    stats_.scene = scene_.stats();
    // The driver's threads draw the scene while this one builds the UI.
    if (startEarly_) device_.Start();
    ui_.sceneView = [&](const UISceneView& view, const SDL_FRect& rect) {
        const GameObject* object = view.cameraObject.get();
        const Camera* camera = object ? object->GetComponent<Camera>() : nullptr;
        if (camera) scene_.DrawView(world, *camera, rect);
    };
    stats_.uiGraphics = ui_.Draw(world, output);
    stats_.uiDrawCalls = ui_.TakeDrawCalls();
    ui_.sceneView = nullptr;
    // The caches age only once the UI is built, since it and its scene views still use them.
    scene_.EndFrame();
    fonts_.EndFrame();
}

}  // namespace kestrel
