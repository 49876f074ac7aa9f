// kestrel: the desktop game window. The whole game: loading, sign-in, the lobby, matchmaking,
// the battle online through the relay, the result and the rewards, on servers given by
// --backend/--relay or else embedded on loopback. --tour DIR --autopilot plays the path by
// itself and writes a picture of each screen. --offline opens straight into offline battles
// against bots (--screenshot writes one frame of it; --benchmark measures frames per second).
#include "GameBenchmark.h"
#include "KestrelGame.h"
#include "PlayerSession.h"
#include "ReplayViewer.h"
#include "SpriteArt.h"
#include "Tour.h"
#include "battle/GameManager.h"
#include "character/PlayerManager.h"
#include "flow/BattleContent.h"
#include "flow/BattleLog.h"
#include "flow/BattleSession.h"
#include "flow/HeadlessPlay.h"
#include "flow/UIGameOver.h"
#include "foundation/ContentFiles.h"
#include "foundation/EnumNames.h"
#include "lobby/framework/DialogManager.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/base/Log.h"
#include "platform/core/HeadlessClock.h"
#include "platform/core/RealClock.h"
#include "platform/core/World.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/visual/Camera.h"
#include "presentation/BattleResultPanel.h"
#include "presentation/BattleScreens.h"
#include "presentation/DesktopInput.h"
#include "render/FrameRenderer.h"
#include "render/RenderDevice.h"
#include "tutorial/NameInput.h"
#include "tutorial/TutorialPilot.h"

#include <SDL.h>
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <malloc.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace kestrel;

// Filled by main() from the command line. An empty string means the option was not given, and the
// run functions test for that.
struct Settings {
    int width = 1280;
    int height = 720;
    std::string screenshot;
    std::string recordDir;  // every recordEvery-th frame written here as frame_NNNNN.png
    // At the default 60 steps a second, 6 gives ten pictures per second of game time.
    int recordEvery = 6;
    // Zero sets no limit: the window then runs until it is closed, unless a screenshot is asked
    // for, which makes it one frame.
    int frames = 0;
    // Negative means not given; zero is a real value and ends up as one frame.
    double after = -1;
    bool software = false;
    int fps = 60;
    std::string hero;
    double benchmark = 0;
    std::string contentDir;
    GameOptions game;
    bool offline = false;
    std::string tour;
    std::string replay;  // a battle log to show
    int replaySpeed = 1;
    std::string backend;
    std::string relay;
    std::string data;
    int battles = 1;
    // Tells a start phase typed by the user from the default in game.startPhase, which the value
    // alone cannot show.
    bool startPhaseGiven = false;
    double tourLimit = 1200;  // game seconds the tour may take
};

// Frames per second of the fixed steps used for pictures and the tour (--fps 0 draws as fast as
// it can, but a picture still steps the game in sixtieths of a second).
int FixedStepFps(const Settings& settings) {
    return settings.fps > 0 ? settings.fps : 60;
}

// Window points to UI pixels (y up), through the output size on high-density screens.
glm::vec2 ToUi(const RenderDevice& device, glm::vec2 screen, int x, int y) {
    // Mouse positions come in window points from the top left. With a 1280 x 720 window and a 2560
    // x 1440 output both scales are 2, so the point (100, 50) becomes (200, 1340). A window of no
    // size falls back to a scale of 1 instead of dividing by zero.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(device.window(), &ww, &wh);
    float sx = ww > 0 ? screen.x / float(ww) : 1, sy = wh > 0 ? screen.y / float(wh) : 1;
    return {float(x) * sx, screen.y - float(y) * sy};
}

// The keypad's Enter has a name of its own in SDL, so it is folded into "Return" and both keys act
// alike.
std::string KeyName(SDL_Keycode key) {
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return "Return";
    return SDL_GetKeyName(key);
}

// What the window's input reaches: the world's UI, the battle's desktop shortcuts while a battle
// takes them, and what the program does on a resize or on Enter.
struct WindowInput {
    // Held by reference, so a WindowInput must not outlive its world; the loops build a new one
    // for each event.
    World& world;
    // May be null when no battle takes input. It must be set whenever mouseAims is true, as the
    // mouse button case then calls it without a check.
    DesktopInput* desktop = nullptr;  // the battle's shortcuts (keys always, the mouse when aiming)
    bool mouseAims = false;           // the mouse aims and fires; otherwise it is a finger on the UI
    std::function<void(glm::ivec2)> resize;
    std::function<void()> enter;  // Enter's own action; unset, Enter is a key like the others
};

// Keyboard and mouse go to the battle's desktop shortcuts, which press the same UI controls a
// finger would; where the mouse does not aim (the lobby, the result and reward screens) it is a
// finger: a press taps, a held button drags (lists scroll), the wheel scrolls the list under it.
// Typed text goes to the name field when one is up.
void HandleEvent(const SDL_Event& event, RenderDevice& device, const WindowInput& input, bool& running) {
    // Both the pointer calls and the wheel work on this UI system, whose screenSize() also gives
    // ToUi() the pixels to scale to.
    UISystem& ui = UISystem::Of(input.world);
    DesktopInput* desktop = input.desktop;
    auto at = [&](int x, int y) { return ToUi(device, ui.screenSize(), x, y); };
    switch (event.type) {
        case SDL_QUIT:
            running = false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                glm::ivec2 size = device.outputSize();
                // An output without area is ignored, so the resize callback gets positive sizes
                // only.
                if (size.x > 0 && size.y > 0 && input.resize) input.resize(size);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Other buttons, such as the middle one, would otherwise be taken for the right button
            // by the choice below.
            if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) break;
            auto button = event.button.button == SDL_BUTTON_LEFT ? DesktopInput::MouseButton::Left
                                                                 : DesktopInput::MouseButton::Right;
            glm::vec2 point = at(event.button.x, event.button.y);
            if (!input.mouseAims) {
                // The left button stands for finger 0 in its press, drag and release, so the three
                // calls must keep the same number. The right button does nothing here.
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
            // Sent even when the mouse is a finger, so the shortcuts know the pointer's position
            // as soon as aiming begins.
            if (desktop) desktop->MouseMove(at(event.motion.x, event.motion.y));
            // The motion event carries the held buttons. Moving without the left one is no drag,
            // because no finger is down.
            if (!input.mouseAims && (event.motion.state & SDL_BUTTON_LMASK))
                ui.PointerDrag(0, at(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEWHEEL: {
            // Down or right: towards the list's end.
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            // SDL counts y as positive away from the user, so one notch down is y = -1 and gives 0
            // - (-1) = 1, towards the end of the list. A flipped wheel reports both axes with the
            // opposite sign, which is turned back below.
            float notches = float(event.wheel.x) - float(event.wheel.y);
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches != 0) ScrollView::WheelAt(ui, at(x, y), notches);
            break;
        }
        case SDL_TEXTINPUT:
            // Typed characters arrive here as text, separate from the key events, so layouts and
            // composed letters work in the name field. Without a focused field the text is
            // dropped.
            if (NameInput* field = NameInput::Focused(input.world)) field->Append(event.text.text);
            break;
        case SDL_KEYDOWN:
            // The order of these tests matters. Escape quits only together with Ctrl; alone it
            // falls through to the shortcuts, where it cancels an aim.
            if (event.key.keysym.sym == SDLK_ESCAPE && (event.key.keysym.mod & KMOD_CTRL)) {
                running = false;
            } else if (input.enter &&
                       (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)) {
                input.enter();
            } else if (event.key.keysym.sym == SDLK_BACKSPACE && NameInput::Focused(input.world)) {
                // Tested before the repeat check below, so holding Backspace goes on deleting. The
                // shortcuts do not see the key while a name field has the focus.
                NameInput::Focused(input.world)->Backspace();
            } else if (desktop && !event.key.repeat) {
                // The system repeats a held key. Passing on just the first press makes holding a
                // key one long press that ends at KeyUp.
                desktop->KeyDown(KeyName(event.key.keysym.sym));
            }
            break;
        case SDL_KEYUP:
            // Not filtered like the press: releasing a key that Enter's action or the name field
            // took is still passed on, so the shortcuts can get a release without a press.
            if (desktop) desktop->KeyUp(KeyName(event.key.keysym.sym));
            break;
        default:
            break;
    }
}

// The autopilot answers the lobby's dialogs as a patient player would ("Try Again", "Retry").
bool AnswerDialog(World& world, int& answered) {
    // Returns whether a button was pressed, which lets the caller skip the script for that frame.
    // The count goes up for each dialog handled, even if the press fails, so the caller's limit
    // holds in that case too.
    auto* dialogs = static_cast<DialogManager*>(world.SingletonSlot(typeid(DialogManager)).get());
    if (!dialogs || !dialogs->IsShowing()) return false;
    ++answered;
    Log::Warning("autopilot: answering \"{0}\" with \"{1}\"", dialogs->Title(), dialogs->FirstLabel());
    return dialogs->PressFirst();
}

// The online game, with or without autopilot and tour. Returns 0 on a normal end, 2 for unusable
// options, the session's own code when it cannot open, the autopilot's status when that fails, and
// 3 when a tour ends early or runs out of time.
int RunGame(const Settings& settings) {
    const bool touring = !settings.tour.empty();
    // The tour mostly watches and opens just a few lobby screens; something else has to play the
    // battle and get through the first run.
    if (touring && !settings.game.autopilot) {
        std::cerr << "kestrel: --tour needs --autopilot\n";
        return 2;
    }
    std::filesystem::path tourDir = settings.tour;
    if (touring) {
        std::error_code ec;
        std::filesystem::create_directories(tourDir, ec);
        // Creating a folder that already exists is no error, so the second test is the one that
        // confirms there is a folder to write into.
        if (ec || !std::filesystem::is_directory(tourDir)) {
            std::cerr << "kestrel: cannot make the tour folder " << tourDir << "\n";
            return 2;
        }
    }

    RenderOptions options;
    options.width = settings.width;
    options.height = settings.height;
    options.title = "Kestrel";
    options.forceSoftware = settings.software;
    // The device is declared before the session and the tour, so it is destroyed after them. The
    // session also needs its output size to open.
    RenderDevice device(options);
    FrameRenderer frame(device);
    SpriteArt::AddTo(frame.sprites());
    Log::Info("Drawing with the {0} renderer{1} at {2} x {3}", device.rendererName(),
              device.software() ? " (software)" : "", device.outputSize().x, device.outputSize().y);

    PlayerSessionOptions sessionOptions;
    GameProcessOptions& process = sessionOptions.process;
    process.contentDir = ContentFiles::ResolveDir(
        settings.contentDir.empty() ? std::nullopt : std::optional(settings.contentDir));
    // Assigned only when given, so that the default in the process options stays in force
    // otherwise.
    if (!settings.data.empty()) process.dataDir = settings.data;
    process.backendUrl = settings.backend;
    process.relayAddress = settings.relay;
    process.seed = settings.game.seed;
    // game.startPhase always holds a number because offline battles use its default. Here that
    // default must not count as a wish, so zero is passed unless the option was typed.
    process.startPhase = settings.startPhaseGiven ? settings.game.startPhase : 0;
    process.pilot = settings.game.autopilot;
    process.newAccountHero = settings.game.hero;
    // The tour runs faster than real time: nobody else may share its rooms.
    process.soloRooms = touring;
    std::string error;
    int code = 0;
    auto session = PlayerSession::Open(std::move(sessionOptions), SdlAudioDevice::OpenOrSilent(),
                                       device.outputSize(), error, code);
    // Open() reports through error and code, and code becomes the program's exit status.
    if (!session) {
        std::cerr << "kestrel: " << error << "\n";
        return code;
    }
    World& world = session->world();
    session->Start();

    // Stays null without --autopilot; the loop then leaves every decision to the person at the
    // window.
    std::unique_ptr<HeadlessPlay> play;
    if (settings.game.autopilot) {
        HeadlessPlay::Options script;
        script.battles = settings.battles;
        script.hero = settings.game.hero;
        TutorialPilot::Options first;
        // The first run has to choose some hero, so Tom stands in when --hero is absent.
        first.hero = settings.game.hero.value_or(HeroType::Tom);
        script.firstRun = std::make_shared<TutorialPilot>(first);
        // The tour pictures the first box opening at the tutorial's hint (the pilot taps it through).
        play = std::make_unique<HeadlessPlay>(world, script);
    }
    // Keeps a reference to the session's world. Being declared after the session, it is gone
    // before that world is.
    std::unique_ptr<Tour> tour = touring ? std::make_unique<Tour>(world) : nullptr;
    nlohmann::json shots = nlohmann::json::array();

    // The tour steps a fixed frame as fast as it can draw, at real time only while a server's
    // answer is awaited (the flow's time-outs measure the servers, not this machine).
    const float fixedFrame = 1.0f / float(FixedStepFps(settings));
    RealClock realClock(settings.fps);
    using Wall = std::chrono::steady_clock;
    // The wall-clock time of the next frame while a server is awaited; the rest of the tour does
    // not sleep on it.
    auto next = Wall::now();
    // answered is never reset, so the limit of five dialogs below holds for the whole run, not for
    // each battle.
    int answered = 0, status = 0;
    bool running = true, playDone = false;
    // Each pass handles input, steps the world, asks the tour, lets the script act, then draws.
    // Due() has to come between the step and the script: it judges the new state and updates the
    // timer that Holding() reads.
    for (long drawn = 0; running; ++drawn) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // Over a result or reward screen the mouse is a finger, as it is in the lobby.
            WindowInput input{session->world(),
                              session->desktop(),
                              session->desktop() && !UIGameOver::Of(session->world()),
                              [&](glm::ivec2 size) { session->SetScreenSize(size); },
                              {}};
            HandleEvent(event, device, input, running);
        }
        if (!running) break;
        // A tour always advances by the same step, whatever the machine's speed. Without one the
        // real clock both waits and gives the time passed.
        session->Step(touring ? fixedFrame : realClock.NextFrame());
        // The screen whose picture is due is drawn before the script may act on it.
        std::optional<std::string> due = tour ? tour->Due() : std::nullopt;
        // The script stands still while a picture is due or being held for, as one tap could close
        // the screen about to be captured.
        if (play && !playDone && !due && !(tour && tour->Holding())) {
            // When a dialog was answered, the script skips this frame. After five answers dialogs
            // are left alone and AfterFrame() runs with them still up, so a server that keeps
            // failing cannot trap the autopilot in endless retries.
            if (!(answered < 5 && AnswerDialog(world, answered)) && play->AfterFrame()) {
                // Stops the script but not the loop. Without a tour the window stays open for the
                // user; with one, the tour still has to walk to the progression and leaderboard
                // screens.
                playDone = true;
                const HeadlessPlay::Outcome& outcome = play->outcome();
                if (outcome.status != HeadlessPlay::kOk) {
                    std::cerr << "kestrel: the autopilot stopped at "
                              << HeadlessPlay::StepName(outcome.status) << ": " << outcome.problem << "\n";
                    // Kept as the exit status even if the window stays open long afterwards. A
                    // tour ends right away, because its remaining screens would not come.
                    status = outcome.status;
                    if (touring) running = false;
                }
            }
        }
        // A tour draws frames 0, 8, 16 and so on, which saves most of the drawing time while the
        // window still shows progress. A due picture forces a draw, since the capture takes what
        // was drawn last.
        const bool draw = !touring || due || drawn % 8 == 0;
        if (draw) frame.Draw(world);
        if (due) {
            const std::filesystem::path file = tourDir / (*due + ".png");
            frame.Capture().WritePng(file);
            // Read before the next step, so the entry describes the same frame as the picture.
            nlohmann::json shot = tour->State();
            shot["picture"] = file.filename().string();
            shot["gameSeconds"] = world.time().unscaledTime;
            shots.push_back(shot);
            Log::Info("Tour: wrote {0}", file.string());
            if (tour->Done()) running = false;
        }
        if (touring) {
            // Measured on the world's clock, not the wall's: at 60 steps a second the default 1200
            // s are 72000 frames, however long they take to run.
            if (world.time().unscaledTime > settings.tourLimit) {
                std::cerr << "kestrel: the tour did not reach " << (tour->Next() ? *tour->Next() : "its end")
                          << " within " << settings.tourLimit << " s of game time (at "
                          << world.time().unscaledTime << " s)\n";
                status = 3;
                running = false;
            }
            if (play && play->WaitingOnServers()) {
                // The deadline moves by one step, about 16.7 ms at 60 a second, and is kept from
                // frame to frame, so a late frame is made up by a shorter sleep.
                next += std::chrono::duration_cast<Wall::duration>(std::chrono::duration<float>(fixedFrame));
                if (next > Wall::now()) std::this_thread::sleep_until(next);
            }
            // The deadline stands still while the tour runs at full speed. Pulling it forward once
            // it is 250 ms behind means that a new wait starts with at most about 15 unslept
            // frames at 60 a second, instead of racing through the server's time-out.
            if (next < Wall::now() - std::chrono::milliseconds(250)) next = Wall::now();
        }
    }
    if (touring) {
        // Written after a failed tour as well, with the pictures taken up to then.
        std::ofstream out(tourDir / "tour.json");
        out << nlohmann::json{{"pictures", shots}, {"status", status}}.dump(2) << "\n";
        // Catches a window closed before the last picture, which no earlier check counts as a
        // failure. A status already set is kept.
        if (status == 0 && !tour->Done()) status = 3;
    }
    return status;
}

// The window over a recorded battle: keys drive the replay (never the heroes); the mouse does nothing.
int RunReplay(const Settings& settings) {
    // Whatever can be refused about the log is refused before the content is loaded and a window
    // opens, with exit code 2.
    std::string error;
    auto log = BattleLog::ReadFile(settings.replay, error);
    if (!log) {
        std::cerr << "kestrel: --replay " << settings.replay << ": " << error << "\n";
        return 2;
    }
    if (log->mode == BattleLog::kFlow) {
        std::cerr
            << "kestrel: --replay " << settings.replay
            << ": a log of the game's own offline battle is played by `kestrel-headless replay`, not shown "
               "here\n";
        return 2;
    }
    const auto dir = ContentFiles::ResolveDir(
        settings.contentDir.empty() ? std::nullopt : std::optional(settings.contentDir));
    // The battle is shown over the local content, so a log made with different content would not
    // match it.
    if (log->contentHash != BattleLog::ContentHash(dir)) {
        std::cerr << "kestrel: --replay " << settings.replay
                  << ": the log was recorded on other content than " << dir.string() << "\n";
        return 2;
    }
    auto content = BattleContent::Load(dir);
    const bool capturing = !settings.screenshot.empty();
    int frames = settings.frames;
    // Counted in the log's own frames, so --fps plays no part: --after 2 with frames of 0.05 s
    // gives 40. The lower bound of 1 makes --after 0 draw one frame.
    if (settings.after >= 0)
        frames = std::max(1, int(std::ceil(settings.after / double(log->options.frameSeconds))));
    if (capturing && frames <= 0) frames = 1;

    RenderOptions options;
    options.width = settings.width;
    options.height = settings.height;
    options.title = "Kestrel replay";
    options.forceSoftware = settings.software;
    options.hidden = capturing;
    RenderDevice device(options);
    FrameRenderer frame(device);
    SpriteArt::AddTo(frame.sprites());
    ReplayViewer viewer(content, *log, SdlAudioDevice::OpenOrSilent(), device.outputSize());
    // Speed belongs to the viewer; the loop still calls Frame() once per drawn frame at any speed.
    viewer.SetSpeed(settings.replaySpeed);
    // One drawn frame per frame of the log, in real time (none waited for when capturing).
    RealClock pace(capturing ? 0 : std::max(1, int(std::lround(1.0 / log->options.frameSeconds))));
    bool running = true, reported = false;
    for (int drawn = 0; running; ++drawn) {
        SDL_Event event;
        // Has its own event handling instead of HandleEvent(), so that neither the mouse nor a key
        // can reach the battle's controls.
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                viewer.game().SetScreenSize(device.outputSize());
            if (event.type == SDL_KEYDOWN && !event.key.repeat) {
                if (event.key.keysym.sym == SDLK_ESCAPE) running = false;
                viewer.KeyDown(KeyName(event.key.keysym.sym));
            }
            if (event.type == SDL_KEYUP) viewer.KeyUp(KeyName(event.key.keysym.sym));
        }
        if (!running) break;
        // Called just for its wait. The time it returns is not used, because the viewer advances
        // by recorded frames.
        pace.NextFrame();
        viewer.Frame();
        // HasWinner() goes on being true, so the flag keeps this to one log line. It also guards
        // the read of winner() below.
        if (!reported && viewer.game().session().HasWinner()) {
            reported = true;
            const BattleRecorder& r = viewer.game().session().recorder();
            Log::Info("Replay: the battle ended after {0:.3f} s, won by player {1}", r.endTime(),
                      *r.winner());
        }
        frame.Draw(viewer.world());
        // drawn counts from zero, hence the + 1: with frames = 40 the loop ends after the pass
        // where drawn is 39. Zero frames means no limit.
        if (frames > 0 && drawn + 1 >= frames) {
            if (capturing) {
                frame.Capture().WritePng(settings.screenshot);
                Log::Info("Wrote {0} after {1} frames", settings.screenshot, drawn + 1);
            }
            running = false;
        }
    }
    frame.Show();
    return 0;
}

// Where the local hero's middle is in the picture, and how far from its centre (pixels).
void LogWhereTheHeroIs(World& world, glm::ivec2 output) {
    // Does nothing when there is no camera, no battle or no local hero of the expected type, as
    // this is just a note in the log.
    Camera* camera = Camera::Main(world);
    if (!camera) return;
    GameManager* battle = GameManager::Of(world);
    if (auto* hero = battle ? dynamic_cast<PlayerManager*>(battle->PlayerMgr()) : nullptr) {
        // The point is taken one unit above the hero's position, to land on the body instead of
        // its base.
        const glm::vec3 v = camera->WorldToViewportPoint(hero->transform().position() + glm::vec3(0, 1, 0),
                                                         glm::vec2(output));
        // Viewport values run from 0 to 1 with y up, while picture rows count downwards. On 1280 x
        // 720 the value (0.5, 0.6) becomes (640, 288), which is 72 px from the centre.
        const glm::vec2 at(v.x * float(output.x), (1 - v.y) * float(output.y));
        Log::Info("The local hero is at ({0:.0f}, {1:.0f}), {2:.0f} px from the picture's centre", at.x, at.y,
                  glm::distance(at, glm::vec2(output) / 2.0f));
    }
}

// Offline battles against bots. The settings come by value because the hero and the autopilot flag
// are changed here before the game is built from them.
int Run(Settings settings) {
    const bool recording = !settings.recordDir.empty();
    const bool capturing = !settings.screenshot.empty() || recording;
    const bool benchmarking = settings.benchmark > 0;
    int frames = settings.frames;
    // --after 1.5 at 60 steps a second gives 90 frames. Rounding up makes the run last at least
    // the time asked for.
    if (settings.after >= 0) frames = std::max(1, int(std::ceil(settings.after * FixedStepFps(settings))));
    // Must stay ahead of the default of one frame below, which would otherwise satisfy this test
    // and record a single picture.
    if (recording && frames <= 0) {
        std::cerr << "kestrel: --record-frames needs --after or --frames\n";
        return 2;
    }
    if (recording && benchmarking) {
        std::cerr << "kestrel: --record-frames records a battle, not a --benchmark\n";
        return 2;
    }
    if (capturing && frames <= 0) frames = 1;
    if (recording) {
        std::error_code error;
        std::filesystem::create_directories(settings.recordDir, error);
        if (error || !std::filesystem::is_directory(settings.recordDir)) {
            std::cerr << "kestrel: cannot make the folder " << settings.recordDir << "\n";
            return 2;
        }
    }

    // main() leaves the name alone for offline runs, so it is parsed here. None is a valid enum
    // name but no playable hero, and is refused like an unknown one.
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
    // Plain captures need no visible window. A benchmark shows its window even when it also writes
    // a screenshot.
    options.hidden = capturing && !benchmarking;
    RenderDevice device(options);
    FrameRenderer frame(device);
    SpriteArt::AddTo(frame.sprites());
    Log::Info("Drawing with the {0} renderer{1} at {2} x {3}", device.rendererName(),
              device.software() ? " (software)" : "", device.outputSize().x, device.outputSize().y);

    // Has to be set before the game is constructed, since the options are handed over there.
    if (benchmarking) settings.game.autopilot = true;
    KestrelGame game(content, settings.game, SdlAudioDevice::OpenOrSilent(), device.outputSize());
    game.StartBattle();
    if (benchmarking)
        return GameBenchmark::Run(game, frame, settings.benchmark, settings.software, settings.screenshot);

    // A fixed step when capturing, so the same command draws the same picture.
    HeadlessClock fixedClock(1.0f / float(FixedStepFps(settings)));
    RealClock realClock(settings.fps);
    // The casts give both branches the common type Clock, which the conditional needs to bind one
    // reference. With the fixed clock a slow machine changes how long a capture takes, not what it
    // shows.
    Clock& clock = capturing ? static_cast<Clock&>(fixedClock) : static_cast<Clock&>(realClock);

    bool running = true;
    for (int drawn = 0; running && !game.quitRequested(); ++drawn) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // Unlike in RunGame(), the mouse aims whenever the shortcuts exist, and Enter has an
            // action of its own: it starts another battle.
            WindowInput input{game.world(), game.desktop(), game.desktop() != nullptr,
                              [&](glm::ivec2 size) { game.SetScreenSize(size); }, [&] { game.PlayAgain(); }};
            HandleEvent(event, device, input, running);
        }
        if (!running) break;
        game.Step(clock.NextFrame());
        frame.Draw(game.world());
        // With the default of 6, frames 0, 6 and 12 become pictures 00000, 00001 and 00002. The
        // name uses the quotient, so the numbers have no gaps whatever the interval is.
        if (recording && drawn % settings.recordEvery == 0) {
            const std::filesystem::path file = std::filesystem::path(settings.recordDir) /
                                               fmt::format("frame_{:05d}.png", drawn / settings.recordEvery);
            frame.Capture().WritePng(file);  // throws, and the program fails, when it cannot
        }
        // Recording and --screenshot can be combined: the last frame drawn is then also written to
        // the screenshot's path.
        if (frames > 0 && drawn + 1 >= frames) {
            if (!settings.screenshot.empty()) {
                frame.Capture().WritePng(settings.screenshot);
                Log::Info("Wrote {0} after {1} frames", settings.screenshot, drawn + 1);
                LogWhereTheHeroIs(game.world(), device.outputSize());
            }
            running = false;
        }
    }
    frame.Show();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The driver hands every frame's vertices over in large buffers that it frees again: kept
    // in the heap instead of being returned to the system and faulted back in each frame.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    // 256 << 20 is 268,435,456 bytes: free memory at the top of the heap goes back to the system
    // only once there is more than this.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    CLI::App app{
        "Kestrel: the hero battle game. Sign in, pick a battle in the lobby and play it online; in battle "
        "WASD "
        "walks, 1-4 or the mouse aim and fire, Q heals, E disguises, Esc cancels an aim; Ctrl+Esc quits.",
        "kestrel"};
    app.set_version_flag("--version", std::string("kestrel ") + KESTREL_VERSION);
    Settings settings;
    // Drawn before parsing, so that --seed simply overwrites it.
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
    app.add_option("--record-frames", settings.recordDir,
                   "With --after or --frames: play the offline battle at a fixed step and write every "
                   "--record-every'th frame into this folder as frame_00000.png, frame_00001.png, ... "
                   "(a GIF or video can be made from them), then exit")
        ->type_name("DIR");
    app.add_option("--record-every", settings.recordEvery, "Frames between two recorded ones")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    // The option itself is kept so that --after can exclude it; both set the length of the run.
    auto* frames = app.add_option("--frames", settings.frames,
                                  "Frames to draw before exiting (default with --screenshot: 1)")
                       ->check(CLI::PositiveNumber);
    app.add_option("--after", settings.after,
                   "Seconds of game time to run before exiting (instead of --frames)")
        ->check(CLI::NonNegativeNumber)
        ->excludes(frames);
    app.add_option("--fps", settings.fps,
                   "Frames per second to aim for (0: as many as the machine draws; fixed steps for pictures "
                   "are then 1/60 s)")
        ->check(CLI::Range(0, 1000))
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
    // Kept in order to ask after parsing whether the option was used.
    auto* startPhase =
        app.add_option("--start-phase", settings.game.startPhase,
                       "Seconds alone on the map before the bots come; the room then waits 4-9 s "
                       "more for late joiners before the battle starts")
            ->check(CLI::Range(1.0f, 120.0f))
            ->capture_default_str();
    app.add_flag(
        "--autopilot", settings.game.autopilot,
        "The game plays by itself: the lobby's buttons, the battle (your hero fights by itself), the "
        "result and the rewards");
    app.add_flag("--offline", settings.offline,
                 "Offline battles against bots, straight away, without lobby or servers (Enter plays again)");
    app.add_option("--tour", settings.tour,
                   "With --autopilot: play the whole path once and write a picture of each screen into this "
                   "folder (loading, home, match-found, battle, result, rewards, home-again, and tour.json), "
                   "then exit")
        ->type_name("DIR");
    app.add_option("--backend", settings.backend,
                   "The game-server backend (with --relay; default: embedded servers)")
        ->type_name("URL");
    app.add_option("--relay", settings.relay, "The relay (with --backend; default: embedded servers)")
        ->type_name("HOST:PORT");
    app.add_option("--data", settings.data, "The player's data folder (default: the user's data folder)")
        ->type_name("DIR");
    app.add_option("--battles", settings.battles, "Battles the autopilot plays")->check(CLI::Range(1, 1000));
    app.add_option("--content", settings.contentDir,
                   "Content folder (default: $KESTREL_CONTENT_DIR, else the source tree's content/)");
    app.add_option("--benchmark", settings.benchmark,
                   "Gather every hero in view, draw for this many seconds as fast as possible and print the "
                   "frames per second as JSON (with --screenshot, the last frame is written too)")
        ->check(CLI::PositiveNumber);
    app.add_option("--replay", settings.replay,
                   "Show a recorded battle (kestrel-headless battle --record): Space pauses, 1/2/3 play at "
                   "1x/4x/16x, C frees or follows the camera, Tab follows the next hero, arrows/WASD move "
                   "the free camera, Esc quits (--screenshot/--after write a picture of it)")
        ->type_name("FILE");
    // Limited to the three speeds that the keys 1, 2 and 3 choose during a replay.
    app.add_option("--replay-speed", settings.replaySpeed, "With --replay: the speed it starts at")
        ->check(CLI::IsMember({1, 4, 16}));
    // The macro returns from main() itself for --help, --version and bad options, so nothing below
    // runs in those cases.
    CLI11_PARSE(app, argc, argv);
    // Meaningful only after parsing, as the count is zero until then.
    settings.startPhaseGiven = startPhase->count() > 0;

    try {
        // Comes first because --screenshot also works with a replay; the next test would take it
        // as a wish for an offline battle.
        if (!settings.replay.empty()) return RunReplay(settings);
        // A benchmark, a screenshot or recorded frames imply --offline, because Run() is what
        // handles them.
        const bool offline = settings.offline || settings.benchmark > 0 || !settings.screenshot.empty() ||
                             !settings.recordDir.empty();
        if (offline && !settings.tour.empty()) {
            std::cerr << "kestrel: --tour plays the whole game, not --offline battles\n";
            return 2;
        }
        // Run() does the same check for offline battles. Here a wrong name is caught before a
        // window or a server starts.
        if (!offline && !settings.hero.empty()) {
            auto hero = TryParse<HeroType>(settings.hero);
            if (!hero || *hero == HeroType::None) {
                std::cerr << "kestrel: unknown hero \"" << settings.hero << "\"\n";
                return 2;
            }
            settings.game.hero = *hero;
        }
        return offline ? Run(settings) : RunGame(settings);
    } catch (const std::exception& e) {
        // Errors thrown while loading content, opening the window or writing a picture end here as
        // one message and exit code 1.
        std::cerr << "kestrel: " << e.what() << "\n";
        return 1;
    }
}
