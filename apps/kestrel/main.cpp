// kestrel: the desktop game window. For now it shows the demo scene; battles come later.
#include "DemoScene.h"
#include "platform/base/Log.h"
#include "platform/core/HeadlessClock.h"
#include "platform/core/RealClock.h"
#include "platform/core/World.h"
#include "platform/ui/UISystem.h"
#include "render/FrameRenderer.h"
#include "render/RenderDevice.h"

#include <SDL.h>
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

namespace {

using namespace kestrel;

struct Settings {
    int width = 1280;
    int height = 720;
    std::string screenshot;
    int frames = 0;
    double after = -1;
    bool software = false;
    int fps = 60;
};

// Window points to UI pixels (y up), through the output size on high-density screens.
glm::vec2 ToUi(const RenderDevice& device, UISystem& ui, int x, int y) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(device.window(), &ww, &wh);
    glm::vec2 screen = ui.screenSize();
    float sx = ww > 0 ? screen.x / float(ww) : 1, sy = wh > 0 ? screen.y / float(wh) : 1;
    return {float(x) * sx, screen.y - float(y) * sy};
}

// The mouse is finger 0 of the UI: press, drag and release.
void HandleEvent(const SDL_Event& event, RenderDevice& device, UISystem& ui, bool& running) {
    switch (event.type) {
        case SDL_QUIT:
            running = false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                glm::ivec2 size = device.outputSize();
                if (size.x > 0 && size.y > 0) ui.SetScreenSize(size);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                ui.PointerDown(0, ToUi(device, ui, event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (ui.isPointerDown(0)) {
                ui.PointerDrag(0, ToUi(device, ui, event.motion.x, event.motion.y));
            } else {
                ui.PointerMove(-1, ToUi(device, ui, event.motion.x, event.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                ui.PointerUp(0, ToUi(device, ui, event.button.x, event.button.y));
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE && (event.key.keysym.mod & KMOD_CTRL)) running = false;
            break;
        default:
            break;
    }
}

int Run(const Settings& settings) {
    const bool capturing = !settings.screenshot.empty();
    int frames = settings.frames;
    if (settings.after >= 0) frames = std::max(1, int(std::ceil(settings.after * settings.fps)));
    if (capturing && frames <= 0) frames = 1;

    RenderOptions options;
    options.width = settings.width;
    options.height = settings.height;
    options.title = "Kestrel";
    options.forceSoftware = settings.software;
    options.hidden = capturing;
    RenderDevice device(options);
    FrameRenderer frame(device);
    Log::Info("Drawing with the {0} renderer{1} at {2} x {3}", device.rendererName(),
              device.software() ? " (software)" : "", device.outputSize().x, device.outputSize().y);

    World world;
    UISystem& ui = UISystem::Of(world);
    ui.SetScreenSize(device.outputSize());
    DemoScene::Build(world);

    // A fixed step when capturing, so the same command draws the same picture.
    HeadlessClock fixedClock(1.0f / float(settings.fps));
    RealClock realClock(settings.fps);
    Clock& clock = capturing ? static_cast<Clock&>(fixedClock) : static_cast<Clock&>(realClock);

    bool running = true;
    for (int drawn = 0; running; ++drawn) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(event, device, ui, running);
        if (!running) break;
        world.Step(clock.NextFrame());
        frame.Render(world);
        if (frames > 0 && drawn + 1 >= frames) {
            if (capturing) {
                frame.Capture().WritePng(settings.screenshot);
                Log::Info("Wrote {0} after {1} frames", settings.screenshot, drawn + 1);
            }
            running = false;
        }
        frame.Present();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Kestrel: the hero battle game (shows the demo city scene for now)", "kestrel"};
    app.set_version_flag("--version", std::string("kestrel ") + KESTREL_VERSION);
    Settings settings;
    app.add_option("--width", settings.width, "Window width in pixels")
        ->check(CLI::Range(64, 16384))
        ->capture_default_str();
    app.add_option("--height", settings.height, "Window height in pixels")
        ->check(CLI::Range(64, 16384))
        ->capture_default_str();
    auto* shot = app.add_option("--screenshot", settings.screenshot,
                                "Draw the frames asked for, write the last one to this PNG file and exit")
                     ->type_name("PATH");
    auto* frames = app.add_option("--frames", settings.frames,
                                  "Frames to draw before exiting (default with --screenshot: 1)")
                       ->check(CLI::PositiveNumber);
    app.add_option("--after", settings.after,
                   "Seconds of game time to run before exiting (instead of --frames)")
        ->check(CLI::NonNegativeNumber)
        ->excludes(frames);
    app.add_option("--fps", settings.fps, "Frames per second to aim for")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    app.add_flag("--software", settings.software,
                 "Draw with SDL's software renderer, not the accelerated one");
    (void)shot;
    CLI11_PARSE(app, argc, argv);

    try {
        return Run(settings);
    } catch (const std::exception& e) {
        std::cerr << "kestrel: " << e.what() << "\n";
        return 1;
    }
}
