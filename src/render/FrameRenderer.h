#pragma once
// One frame of a World on a RenderDevice: the background, the scene through the world's
// cameras, then its UI tree. Capture() reads the frame back (before Present). A GraphicsQuality
// service of the world sets the scene's resolution scale and what it leaves out; the UI is
// always drawn at full resolution.
#include "platform/base/Color.h"
#include "render/FontCache.h"
#include "render/RenderDevice.h"
#include "render/SceneRenderer.h"
#include "render/SpriteTextures.h"
#include "render/UIRenderer.h"

#include <filesystem>

namespace kestrel {

class World;

struct FrameStats {
    SceneStats scene;
    glm::ivec2 sceneSize{0, 0};  // what the scene was drawn at (the graphics quality's scale)
    int uiGraphics = 0;
    int worldUiGraphics = 0;  // on world-space canvases, summed over the cameras
    int uiDrawCalls = 0;      // batches, text pictures and scene views the UI handed to SDL
    // Seconds Draw took building the frame, showing the one before (waiting for the driver to
    // finish it) and handing this one to the driver.
    double buildSeconds = 0, showSeconds = 0, startSeconds = 0;
};

class FrameRenderer {
public:
    // Throws std::runtime_error when the fonts cannot be found (see FontCache).
    explicit FrameRenderer(RenderDevice& device, const std::filesystem::path& fontDirectory = {});
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Shown where no camera draws.
    Color backgroundColor{0.08f, 0.09f, 0.11f, 1};

    // Draws the frame (not shown until Present).
    void Render(World& world);
    // A frame of a running window: draws this frame and shows the one drawn before it. With
    // OpenGL the driver's threads finish that one while this one is built on the calling thread;
    // otherwise (and while the scene is drawn at a lower resolution) the one before is shown
    // first. Capture reads this frame. Show shows it (before the program stops or pauses).
    void Draw(World& world);
    void Show();
    RgbaImage Capture() const { return device_.ReadPixels(); }
    void Present() { device_.Present(); }
    // Hands the frame's queued drawing to the driver now (Present does it anyway).
    void Flush() { device_.Flush(); }

    RenderDevice& device() { return device_; }
    FontCache& fonts() { return fonts_; }
    SpriteTextures& sprites() { return sprites_; }
    SceneRenderer& scene() { return scene_; }
    const FrameStats& stats() const { return stats_; }

private:
    RenderDevice& device_;
    FontCache fonts_;
    SpriteTextures sprites_;
    SceneRenderer scene_;
    UIRenderer ui_;
    FrameStats stats_;
    // The scene's picture at a lower resolution, stretched over the output.
    SDL_Texture* sceneTarget_ = nullptr;
    glm::ivec2 sceneTargetSize_{0, 0};
    bool startEarly_ = true;  // hand the scene to the driver before building the UI
    bool shown_ = true;       // the last frame Draw made is shown
};

}  // namespace kestrel
