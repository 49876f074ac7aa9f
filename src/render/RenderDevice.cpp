#include "render/RenderDevice.h"

#include "platform/base/Log.h"

#include <SDL.h>

#include <stdexcept>

namespace kestrel {

namespace {

std::runtime_error SdlFailure(const std::string& what) {
    return std::runtime_error(what + ": " + SDL_GetError());
}

}  // namespace

RenderDevice::RenderDevice(const RenderOptions& options) {
    if (options.width <= 0 || options.height <= 0) {
        throw std::runtime_error("cannot open a " + std::to_string(options.width) + " x " +
                                 std::to_string(options.height) + " drawing surface");
    }
    if (options.target == RenderOptions::Target::Surface) {
        surface_ =
            SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ABGR8888);
        if (!surface_) throw SdlFailure("cannot create a picture to draw into");
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) {
            SDL_FreeSurface(surface_);
            throw SdlFailure("cannot create the software renderer");
        }
        software_ = true;
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw SdlFailure("cannot start SDL video");
        videoStarted_ = true;
        Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
        flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, flags);
        if (!window_) {
            std::runtime_error failure = SdlFailure("cannot open a window");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw failure;
        }
        Uint32 present = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        // Without vsync asked for, presenting must not wait for the display either (a driver's
        // or the environment's default would otherwise hold an uncapped run at the refresh rate).
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, options.vsync ? "1" : "0");
        if (!options.forceSoftware) {
            renderer_ = SDL_CreateRenderer(window_, -1,
                                           SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | present);
            if (!renderer_)
                Log::Warning("No accelerated renderer ({0}); drawing in software", SDL_GetError());
        }
        if (!renderer_) {
            // The software picture goes to the window as the video driver's own framebuffer (on X11
            // shared memory), not as a texture that SDL would draw with OpenGL: on a software OpenGL
            // that texture costs more than drawing the frame.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            software_ = true;
        }
        if (!renderer_) {
            std::runtime_error failure = SdlFailure("cannot create a renderer");
            SDL_DestroyWindow(window_);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw failure;
        }
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        name_ = info.name ? info.name : "";
        software_ = software_ || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (window_ && !software_ && name_.rfind("opengl", 0) == 0)
        glFlush_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
}

RenderDevice::~RenderDevice() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 RenderDevice::outputSize() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return {0, 0};
    return {w, h};
}

RgbaImage RenderDevice::ReadPixels() const {
    glm::ivec2 size = outputSize();
    RgbaImage image(size.x, size.y);
    if (image.empty()) return image;
    // ABGR8888 is R, G, B, A in memory on little-endian machines; RGBA32 names that on any.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels().data(), size.x * 4) !=
        0) {
        throw SdlFailure("cannot read the frame back");
    }
    return image;
}

void RenderDevice::Flush() {
    SDL_RenderFlush(renderer_);
}

void RenderDevice::Start() {
    SDL_RenderFlush(renderer_);
    if (glFlush_) glFlush_();
}

void RenderDevice::Swap() {
    if (CanOverlap()) {
        SDL_GL_SwapWindow(window_);
    } else {
        SDL_RenderPresent(renderer_);
    }
}

void RenderDevice::Present() {
    SDL_RenderPresent(renderer_);
}

}  // namespace kestrel
