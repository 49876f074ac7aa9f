// kestrel: the desktop game window. An offline battle of the local player against bots; the
// result panel plays again or quits. --screenshot writes one frame and exits; --benchmark
// measures frames per second with every hero gathered in view.
#include "GameBenchmark.h"
#include "KestrelGame.h"
#include "SpriteArt.h"
#include "flow/BattleContent.h"
#include "flow/BattleSession.h"
#include "foundation/ContentFiles.h"
#include "foundation/EnumNames.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/base/Log.h"
#include "platform/core/HeadlessClock.h"
#include "platform/core/RealClock.h"
#include "platform/core/World.h"
#include "platform/ui/UISystem.h"
#include "presentation/BattleResultPanel.h"
#include "presentation/BattleScreens.h"
#include "presentation/DesktopInput.h"
#include "render/FrameRenderer.h"
#include "render/RenderDevice.h"

#include <SDL.h>
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <random>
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
    std::string hero;
    double benchmark = 0;
    std::string contentDir;
    GameOptions game;
};

// Window points to UI pixels (y up), through the output size on high-density screens.
glm::vec2 ToUi(const RenderDevice& device, glm::vec2 screen, int x, int y) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(device.window(), &ww, &wh);
    float sx = ww > 0 ? screen.x / float(ww) : 1, sy = wh > 0 ? screen.y / float(wh) : 1;
    return {float(x) * sx, screen.y - float(y) * sy};
}

std::string KeyName(SDL_Keycode key) {
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return "Return";
    return SDL_GetKeyName(key);
}

// Keyboard and mouse go to the battle's desktop shortcuts, which press the same UI controls a
// finger would; the mouse is also the finger on the result panel.
void HandleEvent(const SDL_Event& event, RenderDevice& device, KestrelGame& game, bool& running) {
    UISystem& ui = UISystem::Of(game.world());
    DesktopInput* desktop = game.desktop();
    auto at = [&](int x, int y) { return ToUi(device, ui.screenSize(), x, y); };
    switch (event.type) {
        case SDL_QUIT:
            running = false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                glm::ivec2 size = device.outputSize();
                if (size.x > 0 && size.y > 0) game.SetScreenSize(size);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) break;
            auto button = event.button.button == SDL_BUTTON_LEFT ? DesktopInput::MouseButton::Left
                                                                 : DesktopInput::MouseButton::Right;
            glm::vec2 point = at(event.button.x, event.button.y);
            if (!desktop) {
                if (button == DesktopInput::MouseButton::Left) {
                    if (event.type == SDL_MOUSEBUTTONDOWN)
                        ui.PointerDown(0, point);
                    else
                        ui.PointerUp(0, point);
                }
            } else if (event.type == SDL_MOUSEBUTTONDOWN) {
                desktop->MouseDown(button, point);
            } else {
                desktop->MouseUp(button, point);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (desktop) desktop->MouseMove(at(event.motion.x, event.motion.y));
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE && (event.key.keysym.mod & KMOD_CTRL)) {
                running = false;
            } else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
                game.PlayAgain();
            } else if (desktop && !event.key.repeat) {
                desktop->KeyDown(KeyName(event.key.keysym.sym));
            }
            break;
        case SDL_KEYUP:
            if (desktop) desktop->KeyUp(KeyName(event.key.keysym.sym));
            break;
        default:
            break;
    }
}

int Run(Settings settings) {
    const bool capturing = !settings.screenshot.empty();
    const bool benchmarking = settings.benchmark > 0;
    int frames = settings.frames;
    if (settings.after >= 0) frames = std::max(1, int(std::ceil(settings.after * settings.fps)));
    if (capturing && frames <= 0) frames = 1;

    if (!settings.hero.empty()) {
        auto hero = TryParse<HeroType>(settings.hero);
        if (!hero || *hero == HeroType::None) {
            std::cerr << "kestrel: unknown hero \"" << settings.hero << "\"\n";
            return 2;
        }
        settings.game.hero = *hero;
    }
    auto content = BattleContent::Load(ContentFiles::ResolveDir(
        settings.contentDir.empty() ? std::nullopt : std::optional(settings.contentDir)));

    RenderOptions options;
    options.width = settings.width;
    options.height = settings.height;
    options.title = "Kestrel";
    options.forceSoftware = settings.software;
    options.hidden = capturing && !benchmarking;
    RenderDevice device(options);
    FrameRenderer frame(device);
    SpriteArt::AddTo(frame.sprites());
    Log::Info("Drawing with the {0} renderer{1} at {2} x {3}", device.rendererName(),
              device.software() ? " (software)" : "", device.outputSize().x, device.outputSize().y);

    if (benchmarking) settings.game.autopilot = true;
    KestrelGame game(content, settings.game, SdlAudioDevice::OpenOrSilent(), device.outputSize());
    game.StartBattle();
    if (benchmarking)
        return GameBenchmark::Run(game, frame, settings.benchmark, settings.software, settings.screenshot);

    // A fixed step when capturing, so the same command draws the same picture.
    HeadlessClock fixedClock(1.0f / float(settings.fps));
    RealClock realClock(settings.fps);
    Clock& clock = capturing ? static_cast<Clock&>(fixedClock) : static_cast<Clock&>(realClock);

    bool running = true;
    for (int drawn = 0; running && !game.quitRequested(); ++drawn) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(event, device, game, running);
        if (!running) break;
        game.Step(clock.NextFrame());
        frame.Render(game.world());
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
    CLI::App app{
        "Kestrel: the hero battle game. An offline battle against bots; WASD walks, 1-4 or the mouse "
        "aim and fire, Q heals, E disguises, Esc cancels an aim, Enter plays again, Ctrl+Esc quits.",
        "kestrel"};
    app.set_version_flag("--version", std::string("kestrel ") + KESTREL_VERSION);
    Settings settings;
    settings.game.seed = std::random_device{}();
    app.add_option("--width", settings.width, "Window width in pixels")
        ->check(CLI::Range(64, 16384))
        ->capture_default_str();
    app.add_option("--height", settings.height, "Window height in pixels")
        ->check(CLI::Range(64, 16384))
        ->capture_default_str();
    app.add_option("--screenshot", settings.screenshot,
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
    app.add_option("--hero", settings.hero,
                   "Your hero (Tom, Jenny, Guzo, Jubas, Copo, Chaipa, Poker, Chihiron; "
                   "default: a random hero, the same for the same --seed)");
    app.add_option("--bots", settings.game.bots, "Bots in the battle")
        ->check(CLI::Range(1, 14))
        ->capture_default_str();
    app.add_option("--seed", settings.game.seed, "Seed of the first battle (default: random)");
    app.add_option("--start-phase", settings.game.startPhase, "Seconds alone on the map before the bots come")
        ->check(CLI::Range(1.0f, 120.0f))
        ->capture_default_str();
    app.add_flag("--autopilot", settings.game.autopilot, "Your hero fights by itself");
    app.add_option("--content", settings.contentDir,
                   "Content folder (default: $KESTREL_CONTENT_DIR, else the source tree's content/)");
    app.add_option("--benchmark", settings.benchmark,
                   "Gather every hero in view, draw for this many seconds as fast as possible and print the "
                   "frames per second as JSON (with --screenshot, the last frame is written too)")
        ->check(CLI::PositiveNumber);
    CLI11_PARSE(app, argc, argv);

    try {
        return Run(settings);
    } catch (const std::exception& e) {
        std::cerr << "kestrel: " << e.what() << "\n";
        return 1;
    }
}
