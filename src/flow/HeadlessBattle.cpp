#include "flow/HeadlessBattle.h"

#include "flow/BattleSession.h"
#include "foundation/EnumNames.h"
#include "platform/core/World.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/RealtimeClient.h"
#include "platform/realtime/RealtimeSystem.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace kestrel {

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

nlohmann::json Characters(const BattleRecorder& recorder) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [id, c] : recorder.characters()) {
        const char* cause = BattleRecorder::CauseName(c.cause);
        list.push_back({{"playerId", id},
                        {"hero", std::string(ToString(c.hero))},
                        {"level", c.level},
                        {"bot", c.bot},
                        {"name", c.name},
                        {"rank", c.rank == 0 ? nlohmann::json() : nlohmann::json(c.rank)},
                        {"kills", c.kills},
                        {"killerId", c.rank > 1 ? nlohmann::json(c.killerId) : nlohmann::json()},
                        {"cause", cause ? nlohmann::json(cause) : nlohmann::json()}});
    }
    return list;
}

nlohmann::json Ranks(const BattleRecorder& recorder) {
    nlohmann::json ranks = nlohmann::json::object();
    for (const auto& [id, c] : recorder.characters()) {
        if (c.rank > 0) ranks[std::to_string(id)] = c.rank;
    }
    return ranks;
}

nlohmann::json OptionalWinner(const BattleRecorder& recorder) {
    return recorder.winner() ? nlohmann::json(*recorder.winner()) : nlohmann::json();
}

struct Client {
    std::unique_ptr<World> world;
    std::unique_ptr<BattleSession> session;
    bool left = false;
};

// The document from the view of `reference`, with every client's winner and ranks.
nlohmann::json Document(const BattleOptions& options, const std::vector<Client>& clients, int reference,
                        std::uint64_t frames, double wallSeconds) {
    const BattleRecorder& r = clients[reference].session->recorder();
    nlohmann::json doc;
    doc["seed"] = options.seed;
    doc["winner"] = OptionalWinner(r);
    doc["battleSeconds"] = std::round(double(r.endTime()) * 1000.0) / 1000.0;
    doc["frames"] = frames;
    doc["wallSeconds"] = std::round(wallSeconds * 1000.0) / 1000.0;
    doc["characters"] = Characters(r);
    nlohmann::json list = nlohmann::json::array();
    for (const Client& c : clients) {
        RealtimeClient& client = RealtimeSystem::Of(*c.world).client();
        nlohmann::json entry{{"actor", client.localActorNumber()},
                             {"winner", OptionalWinner(c.session->recorder())},
                             {"ranks", Ranks(c.session->recorder())}};
        if (c.left) entry["left"] = true;
        list.push_back(std::move(entry));
    }
    doc["clients"] = std::move(list);
    return doc;
}

// Steps every client that is still in the battle until each knows the winner.
HeadlessBattle::Outcome Play(const BattleOptions& options, std::vector<Client>& clients,
                             const std::vector<HeadlessBattle::Leave>& leaves,
                             const std::function<void()>& pump, Clock::time_point start,
                             std::uint64_t frames) {
    std::vector<bool> leaveDone(leaves.size(), false);
    auto remaining = [&] {
        std::vector<int> out;
        for (int i = 0; i < int(clients.size()); ++i)
            if (!clients[i].left) out.push_back(i);
        return out;
    };
    HeadlessBattle::Outcome outcome;
    for (;;) {
        if (pump) pump();
        for (Client& c : clients) {
            if (c.left) continue;
            c.world->Step(options.frameSeconds);
            c.session->AfterFrame();
        }
        ++frames;
        for (std::size_t k = 0; k < leaves.size(); ++k) {
            Client& c = clients[leaves[k].client - 1];
            if (leaveDone[k] || c.left || c.session->BattleTime() < leaves[k].battleSeconds ||
                !c.session->IsPlaying())
                continue;
            leaveDone[k] = true;
            RealtimeSystem::Of(*c.world).client().LeaveRoom();
            c.world->Step(options.frameSeconds);  // the goodbye goes out
            c.left = true;
        }
        const std::vector<int> live = remaining();
        if (live.empty()) {
            outcome.status = HeadlessBattle::kClientsDisagree;
            outcome.problem = "every client left the battle";
            break;
        }
        bool allKnow = true;
        float longest = 0;
        for (int i : live) {
            allKnow = allKnow && clients[i].session->HasWinner();
            longest = std::max(longest, clients[i].session->BattleTime());
        }
        if (allKnow) break;
        if (longest > options.maxBattleSeconds) {
            outcome.status = HeadlessBattle::kNoWinner;
            outcome.problem =
                "no winner after " + std::to_string(int(options.maxBattleSeconds)) + " s of battle";
            break;
        }
    }
    const std::vector<int> live = remaining();
    const int reference = live.empty() ? 0 : live.front();
    outcome.document = Document(options, clients, reference, frames, Since(start));
    if (outcome.status == HeadlessBattle::kOk) {
        const nlohmann::json& ref = outcome.document["clients"][reference];
        for (int i : live) {
            const nlohmann::json& other = outcome.document["clients"][i];
            if (other["winner"] != ref["winner"] || other["ranks"] != ref["ranks"]) {
                outcome.status = HeadlessBattle::kClientsDisagree;
                outcome.problem = "client " + std::to_string(i + 1) + " disagrees with client " +
                                  std::to_string(reference + 1) + " on the winner or the ranks";
                break;
            }
        }
    }
    return outcome;
}

}  // namespace

HeadlessBattle::Leave HeadlessBattle::ParseLeave(const std::string& text) {
    const auto at = text.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == text.size())
        throw std::invalid_argument("expected K@SECONDS, got \"" + text + "\"");
    Leave leave;
    std::size_t used = 0;
    try {
        leave.client = std::stoi(text.substr(0, at), &used);
        if (used != at) throw std::invalid_argument("client");
        const std::string seconds = text.substr(at + 1);
        leave.battleSeconds = std::stof(seconds, &used);
        if (used != seconds.size()) throw std::invalid_argument("seconds");
    } catch (const std::exception&) {
        throw std::invalid_argument("expected K@SECONDS, got \"" + text + "\"");
    }
    if (leave.client < 1 || leave.battleSeconds < 0)
        throw std::invalid_argument("expected a client from 1 and seconds from 0, got \"" + text + "\"");
    return leave;
}

HeadlessBattle::Outcome HeadlessBattle::RunOffline(std::shared_ptr<const BattleContent> content,
                                                   const BattleOptions& options) {
    const auto start = Clock::now();
    std::vector<Client> clients(1);
    clients[0].world = std::make_unique<World>();
    clients[0].world->AddSystem<RealtimeSystem>();
    clients[0].session = std::make_unique<BattleSession>(*clients[0].world, content, options, 0);
    if (!clients[0].session->EnterOffline()) {
        Outcome failed;
        failed.status = kRelayFailed;
        failed.problem = "the offline room could not be made";
        return failed;
    }
    return Play(options, clients, {}, {}, start, 0);
}

HeadlessBattle::Outcome HeadlessBattle::RunRelay(std::shared_ptr<const BattleContent> content,
                                                 const BattleOptions& options, const Relay& relay) {
    const auto start = Clock::now();
    Outcome failed;
    failed.status = kRelayFailed;
    for (const Leave& leave : relay.leaves) {
        if (leave.client < 1 || leave.client > relay.clients) {
            failed.problem = "--leave names client " + std::to_string(leave.client) + " of " +
                             std::to_string(relay.clients);
            return failed;
        }
    }
    std::vector<Client> clients(static_cast<std::size_t>(relay.clients));
    const std::string room =
        options.roomName.empty() ? "battle-" + std::to_string(options.seed) : options.roomName;
    std::uint64_t frames = 0;
    // Steps every client once (and the in-process relay) until `done` or the deadline.
    auto until = [&](const std::function<bool()>& done, int upTo) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(relay.connectTimeoutMs);
        while (Clock::now() < deadline) {
            if (relay.pump) relay.pump();
            for (int i = 0; i < upTo; ++i) {
                clients[i].world->Step(options.frameSeconds);
                clients[i].session->AfterFrame();
            }
            ++frames;
            if (done()) return true;
        }
        return done();
    };
    for (int i = 0; i < relay.clients; ++i) {
        Client& c = clients[i];
        c.world = std::make_unique<World>();
        std::unique_ptr<IClientTransport> transport =
            relay.transport ? relay.transport() : std::make_unique<EnetClientTransport>(2000);
        c.world->AddSystem<RealtimeSystem>(std::make_unique<RealtimeClient>(std::move(transport)));
        c.session = std::make_unique<BattleSession>(*c.world, content, options, i);
        RealtimeSystem& system = RealtimeSystem::Of(*c.world);
        RealtimeClient& client = system.client();
        if (!client.Connect(relay.host, relay.port, system.NowMs()) ||
            !until([&] { return client.IsConnected(); }, i + 1)) {
            failed.problem = "client " + std::to_string(i + 1) + " could not connect to " + relay.host + ":" +
                             std::to_string(relay.port);
            return failed;
        }
        const bool asked = i == 0 ? client.CreateRoom(room, RoomOptions{}) : client.JoinRoom(room);
        if (!asked || !until([&] { return client.InRoom(); }, i + 1)) {
            failed.problem = "client " + std::to_string(i + 1) + " could not " +
                             (i == 0 ? "create" : "join") + " room " + room;
            return failed;
        }
        c.session->LoadBattle();
    }
    return Play(options, clients, relay.leaves, relay.pump, start, frames);
}

}  // namespace kestrel
