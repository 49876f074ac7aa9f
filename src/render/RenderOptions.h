#pragma once
// How to open a drawing surface.
#include <string>

namespace kestrel {

struct RenderOptions {
    // Window: a desktop window (SDL video must be able to start; SDL_VIDEODRIVER=offscreen works
    // without a display). Surface: a picture in memory drawn by the software renderer, with no
    // video driver at all.
    enum class Target { Window, Surface };

    Target target = Target::Window;
    int width = 1280;
    int height = 720;
    std::string title = "Kestrel";
    bool resizable = true;
    bool hidden = false;
    // Skip the accelerated renderer; used when the hardware one misbehaves, and in tests.
    bool forceSoftware = false;
    bool vsync = false;
};

}  // namespace kestrel
