#pragma once
// A window (or an in-memory picture) with an SDL renderer: the accelerated one when it can be
// made, else the software one. Construction throws std::runtime_error with SDL's reason.
#include "render/RenderOptions.h"
#include "render/RgbaImage.h"

#include <glm/vec2.hpp>

#include <string>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace kestrel {

class RenderDevice {
public:
    explicit RenderDevice(const RenderOptions& options);
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    bool software() const { return software_; }
    const std::string& rendererName() const { return name_; }
    // Pixels drawn into (a window's may differ from its size on high-density screens).
    glm::ivec2 outputSize() const;

    // The frame drawn so far; call before Present (a presented frame is gone).
    RgbaImage ReadPixels() const;
    void Present();
    // Hands the drawing queued so far to the driver without presenting.
    void Flush();
    // Flush, and asks the driver to start drawing it (a driver that draws on threads of its own
    // then works on it while this thread goes on); nothing more for the software renderer.
    void Start();
    // Shows the frame handed over, without handing SDL's queue over first (a drawing queued since
    // stays queued for the next frame) where the renderer draws with OpenGL into a window; else
    // the same as Present.
    void Swap();
    // Whether a frame can be built while the driver still draws the one before (Swap keeps the
    // queue): OpenGL into a window.
    bool CanOverlap() const { return glFlush_ != nullptr; }

private:
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    bool videoStarted_ = false;
    std::string name_;
    void (*glFlush_)() = nullptr;
};

}  // namespace kestrel
