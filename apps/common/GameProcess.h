#pragma once
// One game process around the scene flow: claims the player's folder, finds its servers
// (given by flags, by the "BACKEND_URL" and "RELAY_ADDRESS" settings, or else embedded ones
// on loopback), and builds the long-lived World with the realtime client, the backend client,
// the local store, analytics and the flow. Quitting leaves the battle room and stops the
// embedded servers this process runs.
#include "flow/GameFlow.h"
#include "foundation/HeroType.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrel {

class EmbeddedServers;
class PlayerFolder;
class Scene;
class World;

struct GameProcessOptions {
    std::filesystem::path contentDir;
    std::optional<std::filesystem::path> dataDir;  // default: the user's data folder
    std::string backendUrl;                        // with relayAddress: remote servers
    std::string relayAddress;                      // HOST:PORT
    std::uint64_t seed = 1;
    float startPhase = 0;
    bool pilot = false;
    // Rooms of this process only (a session running faster than real time).
    bool soloRooms = false;
    // The hero of a new account made without the tutorial.
    std::optional<HeroType> newAccountHero;
    // A new player goes straight to the lobby (the account is made at the first sign-in).
    bool skipTutorial = false;
    // Called after the hero training's scene loaded (the window's battle screens and camera).
    std::function<void(World&, Scene&)> onTrainingSceneLoaded;
    GameFlowSetup flow;  // content and contentDir are filled in here
};

class GameProcess {
public:
    enum Error : int { kContent = 1, kServers = 5, kArguments = 105 };

    // Null with `error` and `code` set when it cannot start.
    static std::unique_ptr<GameProcess> Open(GameProcessOptions options, std::string& error, int& code);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    World& world() { return *world_; }
    const std::filesystem::path& playerFolder() const;
    const std::string& backendUrl() const { return backendUrl_; }
    const std::string& relayAddress() const { return relayAddress_; }
    bool embedded() const { return servers_ != nullptr; }

    // The account as the backend has it, read by a sign-in of its own (not the game's session):
    // {"coins", "gems", "trophies", "boxes"}, or null with `error` set.
    nlohmann::json ReadBackendAccount(std::string& error) const;

    // "HOST:PORT" -> host, port; false for anything else.
    static bool SplitAddress(const std::string& address, std::string& host, std::uint16_t& port);

private:
    GameProcess() = default;
    std::unique_ptr<PlayerFolder> folder_;
    std::unique_ptr<EmbeddedServers> servers_;
    std::unique_ptr<World> world_;
    std::string backendUrl_;
    std::string relayAddress_;
    std::string deviceId_;
};

}  // namespace kestrel
