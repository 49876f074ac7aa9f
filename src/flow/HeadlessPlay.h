#pragma once
// A whole player session without a window, on a World where GameFlow is installed: a script
// plays the lobby through the same buttons a finger presses (the battle button, the result
// screen's Continue and Home), the pilot plays the battles. It answers the flow's dialogs as a
// patient player would ("Try Again", "Retry", "OK") a few times before it gives up.
//
// The result is one JSON document:
//   {"account": {"userId", "displayName"},
//    "battles": [{"room", "rank", "winner", "players", "bots", "trophies": {"before", "after"},
//                 "coins": {"before", "after"}, "box"}],
//    "final": {"coins", "gems", "trophies", "boxes"}}
// and a status naming the step that failed (kOk when every battle ended, its "ENDGAME" was
// answered and the account mirror after signing in again matches what the backend returned).
#include "foundation/HeroType.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class BattleRecorder;
class World;

class HeadlessPlay {
public:
    enum Status : int {
        kOk = 0,
        kSignIn = 10,   // the backend never signed the device in
        kLobby = 11,    // the lobby never came up
        kSearch = 12,   // no room could be joined or created
        kBattle = 13,   // the battle did not end in time
        kEndGame = 14,  // "ENDGAME" was never answered
        kRewards = 15,  // the reward panel never showed
        kMirror = 16,   // the account mirror disagrees with the backend's answers
    };
    static const char* StepName(int status);

    struct Options {
        int battles = 1;
        std::optional<HeroType> hero;  // selected before the first battle when the account owns it
        float frameSeconds = 0.02f;
        double speed = 1.0;                // game seconds per wall second; 0 = as fast as possible
        float stepSeconds = 120.0f;        // game time allowed to each lobby step
        float maxBattleSeconds = 1800.0f;  // game time allowed to one battle
        int patience = 3;                  // dialogs answered per step before giving up
        // Reads the account from the backend by a request of its own, in the shape of "final"
        // (null with a reason on failure); a session whose "final" differs fails at "mirror".
        std::function<nlohmann::json(std::string& error)> readBackendAccount;
    };
    struct Outcome {
        int status = kOk;
        std::string problem;
        nlohmann::json document;
    };

    HeadlessPlay(World& world, Options options);
    ~HeadlessPlay();

    // Checks the session after a frame; true once it is over (see outcome()).
    bool AfterFrame();
    const Outcome& outcome() const { return outcome_; }
    // Whether the session waits for a server's answer (then it is paced at real time at most,
    // so the flow's time-outs measure the servers, not this machine's speed).
    bool WaitingOnServers() const;

    // Loads "LoadingScene" and steps the world until the session is over, pacing frames to
    // options.speed; `beforeFrame` runs before every frame.
    static Outcome Run(World& world, Options options, const std::function<void()>& beforeFrame = {});
    // Several sessions in one loop, each world one frame per round, paced together. Session i
    // starts (loads "LoadingScene") once `mayStart(i)` holds; unset, all start at once.
    static std::vector<Outcome> RunTogether(const std::vector<World*>& worlds,
                                            const std::vector<Options>& options,
                                            const std::function<bool(std::size_t)>& mayStart = {},
                                            const std::function<void()>& beforeFrame = {});

private:
    enum class Stage { Lobby, Searching, Battle, Result, Rewards, Home, Done };
    void Fail(int status, std::string problem);
    bool LobbyReady() const;
    bool AnswerDialog();
    void Enter(Stage stage);
    void OnLobby();
    void Account();
    void CheckBackendAccount();
    nlohmann::json Final() const;

    World& world_;
    Options options_;
    Outcome outcome_;
    Stage stage_ = Stage::Lobby;
    float stageStart_ = 0;
    int dialogsAnswered_ = 0;
    bool heroChosen_ = false;
    int battle_ = 0;
    nlohmann::json battles_ = nlohmann::json::array();
    nlohmann::json current_;
    std::int64_t trophiesBefore_ = 0, coinsBefore_ = 0;
    std::unique_ptr<BattleRecorder> recorder_;
    bool continued_ = false;
    int endGameAnswered_ = 0;
};

}  // namespace kestrel
