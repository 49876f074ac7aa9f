#pragma once
// The window's battles: one offline battle of the local player against bots at a time, each in
// a fresh World (realtime client, audio, settings, the battle session and its screens). The
// result panel's "Play again" starts the next battle between frames; "Quit" asks the window
// to close.
#include "flow/BattleContent.h"
#include "flow/BattleOptions.h"
#include "foundation/HeroType.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace kestrel {

class BattleScreens;
class BattleSession;
class DesktopInput;
class IAudioDevice;
class World;

struct GameOptions {
    int bots = 14;
    std::optional<HeroType> hero;  // unset: the battle picks one with its seeded generator
    std::uint64_t seed = 1;        // of the first battle; each next battle takes the next seed
    float startPhase = 5;          // seconds alone on the map before the bots come
    bool autopilot = false;        // the local hero fights by itself (screenshots, benchmarks)
    // Set: every battle is exactly this one (a recorded battle shown again); the fields above
    // are then unused.
    std::optional<BattleOptions> exact;
};

class KestrelGame {
public:
    KestrelGame(std::shared_ptr<const BattleContent> content, GameOptions options,
                std::shared_ptr<IAudioDevice> audio, glm::ivec2 screenSize);
    ~KestrelGame();
    KestrelGame(const KestrelGame&) = delete;
    KestrelGame& operator=(const KestrelGame&) = delete;

    // Ends the battle in progress, if any, and starts the next one.
    void StartBattle();
    // One frame of the battle; a requested new battle starts after it.
    void Step(float frameSeconds);
    void SetScreenSize(glm::ivec2 size);

    World& world() { return *world_; }
    BattleSession& session() { return *session_; }
    BattleScreens* screens() const;
    DesktopInput* desktop() const;
    int battlesStarted() const { return battles_; }
    std::uint64_t seed() const;
    bool quitRequested() const { return quit_; }
    // Presses the result panel's "Play again" when it is shown.
    bool PlayAgain();

private:
    void Wire();
    std::shared_ptr<const BattleContent> content_;
    GameOptions options_;
    std::shared_ptr<IAudioDevice> audio_;
    glm::ivec2 screen_;
    std::unique_ptr<World> world_;
    std::unique_ptr<BattleSession> session_;
    int battles_ = 0;
    bool restart_ = false;
    bool quit_ = false;
};

}  // namespace kestrel
