#include "GameBenchmark.h"

#include "KestrelGame.h"
#include "battle/HeroesSpawner.h"
#include "bots/PlayerBot.h"
#include "character/PlayerManager.h"
#include "flow/BattleSession.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/UISystem.h"
#include "platform/visual/Camera.h"
#include "render/FrameRenderer.h"

#include <SDL.h>
#include <sys/resource.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <iostream>
#include <vector>

namespace kestrel {

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Processor seconds used so far by the whole process (every thread: the driver's drawing
// threads too) or by the calling thread alone. A shared machine's wall-clock figures move with
// its load; these say what a frame costs.
double CpuSeconds(int who) {
    rusage usage{};
    if (getrusage(who, &usage) != 0) return 0;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
constexpr float kWarmupLimit = 120;  // seconds of game time to wait for the battle to start

std::vector<PlayerManager*> Heroes(World& world) {
    std::vector<PlayerManager*> heroes;
    if (auto* spawner = world.FindObjectOfType<HeroesSpawner>(true)) {
        for (IBattleCharacter* c : spawner->Players())
            if (auto* hero = dynamic_cast<PlayerManager*>(c); hero && !hero->IsDead) heroes.push_back(hero);
    }
    return heroes;
}

int InView(World& world) {
    Camera* camera = Camera::Main(world);
    if (!camera) return 0;
    glm::vec2 screen = UISystem::Of(world).screenSize();
    int seen = 0;
    for (PlayerManager* hero : Heroes(world)) {
        glm::vec3 v = camera->WorldToViewportPoint(hero->transform().position(), screen);
        if (v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1) ++seen;
    }
    return seen;
}

void Gather(World& world) {
    std::vector<PlayerManager*> heroes = Heroes(world);
    PlayerManager* mine = nullptr;
    for (PlayerManager* hero : heroes)
        if (hero->IsMineNotBot()) mine = hero;
    if (!mine) return;
    const glm::vec3 centre = mine->transform().position();
    int k = 0;
    const int others = static_cast<int>(heroes.size()) - 1;
    for (PlayerManager* hero : heroes) {
        if (auto* brain = hero->gameObject().GetComponentInChildren<PlayerBot>(true))
            brain->SetEnabled(false);
        hero->SetTimeScaleMoverment(0);  // nothing walks them out of the picture
        if (hero == mine) continue;
        const float a = 6.2831853f * float(k++) / float(std::max(1, others));
        hero->transform().SetPosition(centre +
                                      glm::vec3(std::cos(a), 0, std::sin(a)) * GameBenchmark::kRingRadius);
    }
}

}  // namespace

int GameBenchmark::Run(KestrelGame& game, FrameRenderer& frame, double seconds, bool software,
                       const std::string& screenshot) {
    using Clock = std::chrono::steady_clock;
    // Warm up undrawn until the battle runs with every hero spawned and the camera has landed.
    float waited = 0;
    while (waited < kWarmupLimit && !(game.session().IsPlaying() && game.session().BattleTime() > 3)) {
        game.Step(kFrame);
        waited += kFrame;
    }
    if (!game.session().IsPlaying()) {
        std::cerr << "kestrel: the battle did not start within " << kWarmupLimit << " s\n";
        return 1;
    }
    Gather(game.world());
    for (int i = 0; i < 30; ++i) {  // let the camera settle on the gathering
        game.Step(kFrame);
        frame.Draw(game.world());
    }

    const int heroes = static_cast<int>(Heroes(game.world()).size());
    int frames = 0;
    long long inViewSum = 0;
    int inViewMin = heroes;
    const double cpuStart = CpuSeconds(RUSAGE_SELF), mainStart = CpuSeconds(RUSAGE_THREAD);
    const auto start = Clock::now();
    double elapsed = 0, stepSeconds = 0, drawSeconds = 0, flushSeconds = 0, presentSeconds = 0;
    long long triangles = 0, drawCalls = 0, uiGraphics = 0, uiDrawCalls = 0;
    double scenePixels = 0;
    // The last frame is the first one drawn after the time is up: it is captured before it is
    // shown, so a picture asked for is always written (or the run fails). Each frame is built
    // while the driver finishes the one before, as the window's own loop does.
    for (bool last = false; !last;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        const auto t0 = Clock::now();
        game.Step(kFrame);
        const auto t1 = Clock::now();
        frame.Draw(game.world());
        stepSeconds += std::chrono::duration<double>(t1 - t0).count();
        drawSeconds += frame.stats().buildSeconds;
        presentSeconds += frame.stats().showSeconds;
        flushSeconds += frame.stats().startSeconds;
        last = std::chrono::duration<double>(Clock::now() - start).count() >= seconds;
        if (last) {
            if (!screenshot.empty()) frame.Capture().WritePng(screenshot);
            frame.Show();
        }
        triangles += frame.stats().scene.triangles;
        drawCalls += frame.stats().scene.drawCalls;
        scenePixels += frame.stats().scene.pixels;
        uiGraphics += frame.stats().uiGraphics;
        uiDrawCalls += frame.stats().uiDrawCalls;
        const int seen = InView(game.world());
        inViewSum += seen;
        inViewMin = std::min(inViewMin, seen);
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double cpu = CpuSeconds(RUSAGE_SELF) - cpuStart, mainCpu = CpuSeconds(RUSAGE_THREAD) - mainStart;
    auto perFrameMs = [&](double seconds) { return frames ? std::round(seconds / frames * 1e5) / 100 : 0.0; };
    nlohmann::json result{
        {"renderer", frame.device().rendererName()},
        {"software", frame.device().software() || software},
        {"width", frame.device().outputSize().x},
        {"height", frame.device().outputSize().y},
        {"heroes", heroes},
        {"heroesInViewMin", inViewMin},
        {"heroesInViewAverage", frames ? double(inViewSum) / frames : 0.0},
        {"frames", frames},
        {"seconds", std::round(elapsed * 1000) / 1000},
        {"fps", std::round(frames / elapsed * 10) / 10},
        // Per frame: the game's step; building the scene and UI drawing; handing
        // SDL's queued drawing to the driver (flush); presenting the frame before,
        // which waits for the driver to finish it and shows it.
        {"stepMs", perFrameMs(stepSeconds)},
        {"drawMs", perFrameMs(drawSeconds)},
        {"flushMs", perFrameMs(flushSeconds)},
        {"presentMs", perFrameMs(presentSeconds)},
        // Processor time per frame, all threads and the game's own thread.
        {"cpuMs", perFrameMs(cpu)},
        {"mainThreadCpuMs", perFrameMs(mainCpu)},
        {"sceneTriangles", frames ? triangles / frames : 0},
        {"sceneDrawCalls", frames ? drawCalls / frames : 0},
        {"uiGraphics", frames ? uiGraphics / frames : 0},
        {"uiDrawCalls", frames ? uiDrawCalls / frames : 0},
        // Pixels the scene's triangles cover, over the output's: how often each
        // pixel is painted.
        {"sceneOverdraw",
         frames ? std::round(scenePixels / frames /
                             double(frame.device().outputSize().x * frame.device().outputSize().y) * 100) /
                      100
                : 0.0}};
    std::cout << result.dump() << std::endl;
    return 0;
}

}  // namespace kestrel
