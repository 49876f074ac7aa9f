#pragma once
// Runs one complete battle headless until the winner is known: offline (one client alone)
// or as several clients in this process through a relay. The result is one JSON document:
//   {"seed", "winner", "battleSeconds", "frames", "wallSeconds",
//    "characters": [{"playerId", "hero", "level", "bot", "name", "rank", "kills", "killerId", "cause",
//                    "weapon" (with cause "weapon"), "uses" and "damage" ({"skill", "bomb", "longGun",
//                    "shortgun"}: what it fired, what it took off others), "stuck" ([{"at", "seconds",
//                    "x", "z"}]: standing still over 10 s while not hidden)}],
//    "clients": [{"actor", "winner", "ranks": {"PLAYER_ID": RANK}, "causes": {"PLAYER_ID": "weapon:TYPE" |
//                 "skill" | "zone" | "leaver" | null}, "left"?, "lost"?: REASON,
//                 "rejoins"?: times the client got back into its room after losing its connection}],
//    "goodbyesUnacknowledged"?: true when the relay did not acknowledge every final goodbye}
// Through a relay every client that goes (a leaver, or everyone at the end) leaves its room,
// disconnects and waits (bounded) for the relay's acknowledgement, so the room is freed at once.
// Through a relay each client rejoins its room when its connection goes (within the relay's
// rejoin window). Offline, the same seed gives the same document apart from "wallSeconds".
#include "flow/BattleContent.h"
#include "flow/BattleOptions.h"
#include "flow/NetworkTape.h"
#include "platform/net/IClientTransport.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class HeadlessBattle {
public:
    // Exit codes of the headless program.
    enum Status : int {
        kOk = 0,
        kContentError = 1,
        kNoWinner = 2,         // the battle time limit passed first
        kClientsDisagree = 3,  // clients saw different winners, ranks or causes of death
        kRelayFailed = 4,      // could not connect to or join the relay room
        kInvalidRanking = 5,   // a client's ranks are not 1..N each once with the winner first
        kConnectionLost = 6,   // a client lost its connection to the relay during the battle
    };

    struct Leave {
        int client = 0;  // 1 is the room's creator (the first master)
        float battleSeconds = 0;
        // Drops off instead of leaving: the client falls silent without a goodbye (its
        // process or network gone) and the relay finds it gone when it times out.
        bool drop = false;
        // With `drop`: its network is down this many seconds (nothing gets through either
        // way), then back; the client finds its connection gone, reconnects and rejoins.
        // 0: it never comes back.
        float downSeconds = 0;
    };
    struct Relay {
        std::string host = "127.0.0.1";
        std::uint16_t port = 0;
        int clients = 2;
        std::vector<Leave> leaves;
        // Called once per round before the worlds step (an in-process relay polls here).
        std::function<void()> pump;
        // Makes each client's transport; empty: ENet to host:port. With the transports of
        // an in-process relay (LoopbackRelay::NewTransport) the battle needs no socket and
        // its network runs on the battle's clock.
        std::function<std::unique_ptr<IClientTransport>()> transport;
        // Real seconds allowed for connecting and joining.
        int connectTimeoutMs = 10000;
        // The ENet transport's time-out for a silent relay.
        int timeoutMs = 10000;
        // Game seconds per real second, as a player's client runs (1); 0 runs unpaced, which
        // only an in-process relay on the battle's clock (transport) plays correctly.
        double speed = 1;
        // Real milliseconds a client that goes waits for the relay to acknowledge its goodbye.
        int goodbyeTimeoutMs = 5000;
        // Set: client 1's network and its room's making are recorded here (ReplayClient plays
        // them back). Client 1 must stay to the end.
        std::shared_ptr<NetworkTape> tape;
    };
    struct Outcome {
        int status = kOk;
        std::string problem;  // empty when status is kOk
        nlohmann::json document;
    };

    static Outcome RunOffline(std::shared_ptr<const BattleContent> content, const BattleOptions& options);
    static Outcome RunRelay(std::shared_ptr<const BattleContent> content, const BattleOptions& options,
                            const Relay& relay);
    // Client 1 of a relay battle again, alone, from what `tape` recorded of its network, for
    // `frames` rounds (the recorded document's "frames"): the document of FirstClientView.
    static Outcome ReplayClient(std::shared_ptr<const BattleContent> content, const BattleOptions& options,
                                std::shared_ptr<const NetworkTape> tape, std::uint64_t frames);
    // A relay battle's document as client 1 saw it: "clients" holds its entry only.
    static nlohmann::json FirstClientView(nlohmann::json document);
    // Empty when `ranks` (player id -> rank, 0 for none) is a finished battle's ranking:
    // every character ranked, ranks 1..N each given once, the winner holding rank 1; else
    // what is wrong with it.
    static std::string RankingProblem(const std::map<int, int>& ranks, std::optional<int> winner);
    // "K@SECONDS" -> Leave (a drop when `drop`; a drop may end, "K@SECONDS+DOWN"); throws
    // std::invalid_argument for anything else.
    static Leave ParseLeave(const std::string& text, bool drop = false);
};

}  // namespace kestrel
