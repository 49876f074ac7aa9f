#pragma once
// The whole game in the window: one long-lived World with the scene flow (loading, sign-in,
// lobby, search, battle online through the relay, result, rewards), the lobby's screens as its
// menu, the battle's screens with the flow's result screen, sound, and servers given by
// --backend/--relay or else embedded on loopback. No SDL here, so tests drive it headless.
#include "GameProcess.h"

#include <glm/vec2.hpp>

#include <memory>
#include <string>

namespace kestrel {

class DesktopInput;
class IAudioDevice;
class World;

struct PlayerSessionOptions {
    GameProcessOptions process;  // contentDir, dataDir, servers, seed, start phase, pilot
};

class PlayerSession {
public:
    // Null with `error` and `code` set when it cannot start (content, servers, arguments).
    static std::unique_ptr<PlayerSession> Open(PlayerSessionOptions options,
                                               std::shared_ptr<IAudioDevice> audio, glm::ivec2 screenSize,
                                               std::string& error, int& code);
    ~PlayerSession();

    // Loads the start-up scene.
    void Start();
    void Step(float frameSeconds);
    void SetScreenSize(glm::ivec2 size);

    World& world();
    GameProcess& process() { return *process_; }
    // The battle's keyboard and mouse shortcuts while a battle is on screen, else null.
    DesktopInput* desktop() const;

private:
    PlayerSession() = default;
    std::unique_ptr<GameProcess> process_;
};

}  // namespace kestrel
