#pragma once
// A whole player session without a window, on a World where GameFlow is installed: a script
// plays the lobby through the same buttons a finger presses (the battle button, the result
// screen's Continue and Home), the pilot plays the battles. It answers the flow's dialogs as a
// patient player would ("Try Again", "Retry", "OK") a few times before it gives up.
//
// With a script (Options::script, see PlayScript.h) the session runs its actions in order once
// the lobby is up instead of `battles` battles: "battle" plays one battle as above, "wait"
// idles in the lobby, every other action is a registered lobby action. Each action's answer
// and the account mirror after it go into "actions"; a refused action is reported with ok
// false and the session goes on.
//
// The result is one JSON document:
//   {"account": {"userId", "displayName"},
//    "battles": [{"room", "rank", "winner", "players", "bots", "trophies": {"before", "after"},
//                 "coins": {"before", "after"}, "box"}],
//    "actions": [{"action", "ok", "answer", "account"}],     (with a script only)
//    "final": {"coins", "gems", "trophies", "boxes"},
//    "tutorial": {...}}   (with a first-run driver: its report)
// and a status naming the step that failed (kOk when every battle ended, its "ENDGAME" was
// answered and the account mirror after signing in again matches what the backend returned).
#include "flow/PlayScript.h"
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

// What a new player does before the lobby's battles (the tutorial), played by a driver the
// program supplies; HeadlessPlay hands it every frame until it is over, then keeps it informed.
class IFirstRun {
public:
    virtual ~IFirstRun() = default;
    // After every frame; true once the first run is over (at once when there is none).
    virtual bool AfterFrame(World& world) = 0;
    // Why it failed (empty: it did not).
    virtual std::string Problem() const = 0;
    virtual nlohmann::json Report() const = 0;
};

class HeadlessPlay {
public:
    enum Status : int {
        kOk = 0,
        kSignIn = 10,    // the backend never signed the device in
        kLobby = 11,     // the lobby never came up
        kSearch = 12,    // no room could be joined or created
        kBattle = 13,    // the battle did not end in time
        kEndGame = 14,   // "ENDGAME" was never answered
        kRewards = 15,   // the reward panel never showed
        kMirror = 16,    // the account mirror disagrees with the backend's answers
        kTutorial = 17,  // the first run did not get through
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
        // Lobby actions run in order instead of `battles` battles (empty: no script).
        std::vector<PlayScriptLine> script;
        std::shared_ptr<const ScriptActions> actions;
        // A session without the first run: the tutorial is skipped where it would start.
        bool skipTutorial = false;
        // The program's own dialogs (the lobby's), answered like the flow's: true when one was
        // showing and a button was pressed. Unset: only the flow's own dialogs are answered.
        std::function<bool()> answerDialog;
        // "wait SECONDS": moves the clocks of servers run in this process by that much at once.
        // Unset, the session idles for that long at real time (the servers' clocks must pass).
        std::function<void(double seconds)> passTime;
        // Before each battle: brings the lobby back to its home screen, where a player finds the
        // battle button (an action may have left the shop or another screen up). Unset: nothing.
        std::function<void()> toHome;
        // Called after each action with its entry in "actions" (tests compare the backend).
        std::function<void(const nlohmann::json& entry)> afterAction;
        std::shared_ptr<IFirstRun> firstRun;  // played before the first battle (none: straight on)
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
    // The account mirror as an action's "account": coins, gems, trophies, selected hero, the box
    // slots and the owned heroes (null before the first sign-in).
    static nlohmann::json AccountOf(World& world);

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
    enum class Stage { Lobby, Searching, Battle, Result, Rewards, Home, Action, Waiting, Done };
    void Fail(int status, std::string problem);
    bool LobbyReady() const;
    bool AnswerDialog();
    void Enter(Stage stage);
    void OnLobby();
    // Runs the next script line from the lobby (false: the script is over).
    bool NextAction();
    void StartBattle();
    void Record(const PlayScriptLine& line, bool ok, nlohmann::json answer);
    void Account();
    void CheckBackendAccount();
    // The session is over: the document gets its battles, actions and final account.
    void Finish();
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
    std::vector<PlayScriptLine> lines_;  // the script, or `battles` battle lines
    bool scripted_ = false;
    std::size_t next_ = 0;  // next line to run
    nlohmann::json actions_ = nlohmann::json::array();
    struct Pending {
        bool answered = false, ok = false;
        nlohmann::json answer;
    };
    std::shared_ptr<Pending> pending_;  // the action in flight
    float waitUntil_ = 0;
    double waitSeconds_ = 0;
    bool firstRunDone_ = false;
};

}  // namespace kestrel
