#pragma once
// Runs one complete battle headless until the winner is known: offline (one client alone)
// or as several clients in this process through a relay. The result is one JSON document:
//   {"seed", "winner", "battleSeconds", "frames", "wallSeconds",
//    "characters": [{"playerId", "hero", "level", "bot", "name", "rank", "kills", "killerId", "cause"}],
//    "clients": [{"actor", "winner", "ranks": {"PLAYER_ID": RANK}}]}
// Offline, the same seed gives the same document apart from "wallSeconds".
#include "flow/BattleContent.h"
#include "flow/BattleOptions.h"
#include "platform/net/IClientTransport.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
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
        kClientsDisagree = 3,  // clients saw different winners or ranks
        kRelayFailed = 4,      // could not connect to or join the relay room
    };

    struct Leave {
        int client = 0;  // 1 is the room's creator (the first master)
        float battleSeconds = 0;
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
        int connectTimeoutMs = 5000;
    };
    struct Outcome {
        int status = kOk;
        std::string problem;  // empty when status is kOk
        nlohmann::json document;
    };

    static Outcome RunOffline(std::shared_ptr<const BattleContent> content, const BattleOptions& options);
    static Outcome RunRelay(std::shared_ptr<const BattleContent> content, const BattleOptions& options,
                            const Relay& relay);
    // "K@SECONDS" -> Leave; throws std::invalid_argument for anything else.
    static Leave ParseLeave(const std::string& text);
};

}  // namespace kestrel
