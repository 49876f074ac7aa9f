/*
 * Plays battles without a window and reports each as a status with a JSON document. RunOffline
 * drives one client in a local room; RunRelay connects several clients and gathers them in one
 * room. Both hand their clients to Play, which steps them in rounds until those still present know
 * a winner, then compares their records. ReplayClient instead feeds client 1's recorded network
 * traffic to a fresh client for a given number of rounds. The clients are stepped one after
 * another on the calling thread, each with its own world and session.
 */
#include "flow/HeadlessBattle.h"

#include "flow/BattleSession.h"
#include "foundation/EnumNames.h"
#include "platform/base/Log.h"
#include "platform/core/World.h"
#include "platform/net/ClientState.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/RealtimeClient.h"
#include "platform/realtime/RealtimeSystem.h"

#include <chrono>
#include <cmath>
#include <map>
#include <stdexcept>
#include <thread>

namespace kestrel {

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The scale is the number of steps per unit: 1.237 at scale 100 becomes 124 / 100 = 1.24.
double Rounded(double value, double scale) {
    return std::round(value * scale) / scale;
}

nlohmann::json BySource(const BattleRecorder::BySource& values) {
    nlohmann::json out = nlohmann::json::object();
    for (std::size_t i = 0; i < values.size(); ++i) out[BattleRecorder::SourceName(i)] = values[i];
    return out;
}

// Fields that do not apply are null rather than zero: the rank of a character not yet ranked, the
// killer of the winner or of anyone unranked, and the weapon when the cause was something else.
nlohmann::json Characters(const BattleRecorder& recorder) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [id, c] : recorder.characters()) {
        const char* cause = BattleRecorder::CauseName(c.cause);
        nlohmann::json stuck = nlohmann::json::array();
        for (const BattleRecorder::Still& s : c.stuck) {
            stuck.push_back({{"at", Rounded(s.at, 100)},
                             {"seconds", Rounded(s.seconds, 100)},
                             {"x", Rounded(s.x, 100)},
                             {"z", Rounded(s.z, 100)}});
        }
        list.push_back({{"playerId", id},
                        {"hero", std::string(ToString(c.hero))},
                        {"level", c.level},
                        {"bot", c.bot},
                        {"name", c.name},
                        {"rank", c.rank == 0 ? nlohmann::json() : nlohmann::json(c.rank)},
                        {"kills", c.kills},
                        {"killerId", c.rank > 1 ? nlohmann::json(c.killerId) : nlohmann::json()},
                        {"cause", cause ? nlohmann::json(cause) : nlohmann::json()},
                        {"weapon", c.cause == DeathCause::weapon ? nlohmann::json(ToString(c.weapon))
                                                                 : nlohmann::json()},
                        {"uses", BySource(c.uses)},
                        {"damage", BySource(c.damage)},
                        {"stuck", std::move(stuck)}});
    }
    return list;
}

// Characters without a rank are left out, so a client that missed a death differs from the others
// here. The ids become strings because JSON object keys must be.
nlohmann::json Ranks(const BattleRecorder& recorder) {
    nlohmann::json ranks = nlohmann::json::object();
    for (const auto& [id, c] : recorder.characters()) {
        if (c.rank > 0) ranks[std::to_string(id)] = c.rank;
    }
    return ranks;
}

// dier -> "weapon:TYPE", "skill", "zone" or "leaver" (null when not known).
nlohmann::json Causes(const BattleRecorder& recorder) {
    nlohmann::json causes = nlohmann::json::object();
    for (const auto& [id, c] : recorder.characters()) {
        // Only the dead have a cause, so rank 1 and the unranked (0) are skipped.
        if (c.rank <= 1) continue;
        const char* name = BattleRecorder::CauseName(c.cause);
        if (!name) {
            // The key stays with a null value, which keeps "died of something unknown" apart from
            // "not dead" when clients are compared.
            causes[std::to_string(id)] = nullptr;
        } else if (c.cause == DeathCause::weapon) {
            causes[std::to_string(id)] = std::string(name) + ":" + ToString(c.weapon);
        } else {
            causes[std::to_string(id)] = name;
        }
    }
    return causes;
}

nlohmann::json OptionalWinner(const BattleRecorder& recorder) {
    return recorder.winner() ? nlohmann::json(*recorder.winner()) : nlohmann::json();
}

struct Client {
    std::unique_ptr<World> world;
    // Declared after the world it refers to, so it is destroyed before it.
    std::unique_ptr<BattleSession> session;
    bool loaded = false;
    bool left = false;
    bool dropped = false;
    IClientTransport* transport = nullptr;  // owned by the client's realtime client
    std::uint64_t networkBackAtFrame = 0;   // its network is down until then (0: up)
    std::string lost;                       // why its connection went, when it went unasked
    bool leaving = false;                   // said goodbye, waiting for the acknowledgement
    Clock::time_point goodbyeBy;            // a leaver gives up waiting then
    int actor = 0;                          // in the room
};

// The document from the view of `reference`, with every client's winner and ranks.
nlohmann::json Document(const BattleOptions& options, const std::vector<Client>& clients, int reference,
                        std::uint64_t frames, double wallSeconds) {
    // Everything at the top level comes from the reference client's record; the other clients add
    // only their entry in the list below.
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
        // The number noted on entering the room is preferred, as the client may be out of the room
        // by now. An offline client never noted one and is asked directly.
        nlohmann::json entry{{"actor", c.actor != 0 ? c.actor : client.localActorNumber()},
                             {"winner", OptionalWinner(c.session->recorder())},
                             {"ranks", Ranks(c.session->recorder())},
                             {"causes", Causes(c.session->recorder())}};
        // A leaver still waiting for its acknowledgement counts as gone too.
        if (c.left || c.leaving) entry["left"] = true;
        if (!c.lost.empty()) entry["lost"] = c.lost;
        if (client.rejoins() > 0) entry["rejoins"] = client.rejoins();
        list.push_back(std::move(entry));
    }
    doc["clients"] = std::move(list);
    return doc;
}

// Holds the rounds to the game clock a real client runs on: `speed` game seconds per real
// second; 0 runs as fast as the machine can.
class Pacer {
public:
    // The first round is due one step after construction. At speed 2 with frames of 0.02 s, rounds
    // fall due every 0.01 s of real time.
    Pacer(double speed, float frameSeconds)
        : speed_(speed), frame_(std::chrono::duration<double>(frameSeconds)), next_(Clock::now()) {}
    void Wait() {
        if (speed_ <= 0) return;
        // The due time advances from the last due time, not from now, so a round that ran a little
        // late is made up by shorter sleeps after it. Only a lag above 250 ms is forgiven.
        next_ += std::chrono::duration_cast<Clock::duration>(frame_ / speed_);
        const auto now = Clock::now();
        if (next_ > now)
            std::this_thread::sleep_until(next_);
        else if (now - next_ > std::chrono::milliseconds(250))
            next_ = now;  // a slow frame does not make the next ones rush
    }

private:
    double speed_;
    std::chrono::duration<double> frame_;
    Clock::time_point next_;
};

// Leaves the room and disconnects, as a client that quits does.
void StartGoodbye(World& world) {
    RealtimeClient& c = RealtimeSystem::Of(world).client();
    // Leaving comes before disconnecting, as it needs the connection that Disconnect ends.
    if (c.InRoom()) c.LeaveRoom();
    c.Disconnect();
}

// The state alone does not tell a goodbye from a lost connection; Play tells them apart by the
// client's `leaving` flag.
bool SaidGoodbye(World& world) {
    return RealtimeSystem::Of(world).client().state() == ClientState::Disconnected;
}

// Every client in `worlds` goes, and they run on until the relay has acknowledged each
// goodbye or `budgetMs` of real time passed, so the relay frees their places (and the room,
// with the last one) at once rather than when it times them out. True when acknowledged.
bool SayGoodbye(const std::vector<World*>& worlds, float frameSeconds, int budgetMs, Pacer& pacer,
                const std::function<void()>& pump) {
    // All goodbyes start before any world is stepped, so they share one budget instead of waiting
    // for each other.
    for (World* w : worlds) StartGoodbye(*w);
    const auto deadline = Clock::now() + std::chrono::milliseconds(budgetMs);
    for (;;) {
        if (pump) pump();
        bool all = true;
        for (World* w : worlds) {
            if (SaidGoodbye(*w)) continue;
            all = false;
            w->Step(frameSeconds);
        }
        // Checked before the deadline, so an empty list, or a last acknowledgement that came in
        // just at the end of the budget, still counts as success.
        if (all) return true;
        if (Clock::now() >= deadline) return false;
        pacer.Wait();
    }
}

// Steps every client that is still in the battle until each knows the winner.
HeadlessBattle::Outcome Play(const BattleOptions& options, std::vector<Client>& clients,
                             const std::vector<HeadlessBattle::Leave>& leaves,
                             const std::function<void()>& pump, Pacer& pacer, int goodbyeMs,
                             Clock::time_point start, std::uint64_t frames) {
    // Runs parallel to `leaves`, so each entry fires at most once even though its time stays in
    // the past for the rest of the battle.
    std::vector<bool> leaveDone(leaves.size(), false);
    // Indexes, not pointers, because the same numbers pick the client's entry in the document
    // later. A client with its network down for a while is still counted.
    auto remaining = [&] {
        std::vector<int> out;
        for (int i = 0; i < int(clients.size()); ++i)
            if (!clients[i].left && !clients[i].leaving) out.push_back(i);
        return out;
    };
    HeadlessBattle::Outcome outcome;
    for (;;) {
        if (pump) pump();
        for (Client& c : clients) {
            if (c.left) continue;
            c.world->Step(options.frameSeconds);
            // The record of a leaver stops here: its world keeps running for the network's sake,
            // but AfterFrame is no longer called.
            if (!c.leaving) {
                c.session->AfterFrame();
                continue;
            }
            // A leaver runs on, out of the battle, until its goodbye is acknowledged.
            if (SaidGoodbye(*c.world) || Clock::now() >= c.goodbyeBy) {
                c.leaving = false;
                // Set in the same round as `leaving` is cleared, so the check for lost connections
                // below does not take a finished goodbye for a loss.
                c.left = true;
            }
        }
        ++frames;
        // A network that was down comes back.
        for (Client& c : clients) {
            // Zero means the network is up, so only clients with a return round pending get past
            // this.
            if (c.networkBackAtFrame == 0 || frames < c.networkBackAtFrame) continue;
            c.networkBackAtFrame = 0;
            if (c.transport) c.transport->SetNetworkDown(false);
        }
        // A client whose connection went unasked (and that could not rejoin) is out of the
        // battle, and says so.
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& c = clients[i];
            // Leavers are passed over because being disconnected is what they asked for; for
            // anyone else it means the connection went by itself.
            if (c.left || c.leaving || !SaidGoodbye(*c.world)) continue;
            c.lost = RealtimeSystem::Of(*c.world).client().disconnectReason();
            // `lost` must not stay empty, since an empty text means "not lost" to Document and to
            // the checks after the loop.
            if (c.lost.empty()) c.lost = "connection lost";
            c.left = true;
            Log::Error("Client {0} lost its connection to the relay: {1}", i + 1, c.lost);
        }
        for (std::size_t k = 0; k < leaves.size(); ++k) {
            // Leaves number the clients from 1. The index is not checked here: RunRelay has
            // refused numbers out of range, and RunOffline passes no leaves.
            Client& c = clients[leaves[k].client - 1];
            // The time is compared with that client's own battle clock, and the leave waits until
            // the client is playing. An entry for a client that has already gone never fires.
            if (leaveDone[k] || c.left || c.leaving || c.session->BattleTime() < leaves[k].battleSeconds ||
                !c.session->IsPlaying())
                continue;
            leaveDone[k] = true;
            if (leaves[k].drop && leaves[k].downSeconds > 0 && c.transport) {
                // Its network goes for a while; the client plays on and rejoins when it can.
                c.transport->SetNetworkDown(true);
                // The down time is turned into rounds: 2 s at 1/32 s per frame is 64 rounds from
                // now. A time shorter than one frame still lasts one round.
                c.networkBackAtFrame =
                    frames +
                    std::max<std::uint64_t>(1, std::uint64_t(leaves[k].downSeconds / options.frameSeconds));
                continue;
            }
            if (leaves[k].drop) {
                // A dropped client is not stepped again and says no goodbye, so the relay has to
                // notice the silence by itself.
                c.left = c.dropped = true;  // silent from now on
                continue;
            }
            // A leaver quits: it leaves, disconnects and waits for the relay to acknowledge.
            StartGoodbye(*c.world);
            // The client stays in the loop above until the relay answers or `goodbyeBy` passes,
            // but it no longer counts for the winner.
            c.leaving = true;
            c.goodbyeBy = Clock::now() + std::chrono::milliseconds(goodbyeMs);
        }
        // Taken after this round's losses and leaves, so a client that has just gone cannot hold
        // up the end of the battle.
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
            // Each client has its own battle clock; the one furthest ahead decides whether the
            // battle has run too long.
            longest = std::max(longest, clients[i].session->BattleTime());
        }
        // Comes before both limits, so a winner known in the very round that passes a limit still
        // counts.
        if (allKnow) break;
        if (longest > options.maxBattleSeconds) {
            outcome.status = HeadlessBattle::kNoWinner;
            outcome.problem =
                "no winner after " + std::to_string(int(options.maxBattleSeconds)) + " s of battle";
            break;
        }
        // A limit of zero or less switches the real time check off; the battle time limit above
        // has no such switch.
        if (options.maxWallSeconds > 0 && Since(start) > options.maxWallSeconds) {
            outcome.status = HeadlessBattle::kNoWinner;
            outcome.problem =
                "no winner within " + std::to_string(options.maxWallSeconds) + " s of real time";
            break;
        }
        pacer.Wait();
    }
    const std::vector<int> live = remaining();
    // The first client still present gives the main view. When everyone has gone, client 1's last
    // record is used, so there is a document even then.
    const int reference = live.empty() ? 0 : live.front();
    // Built before the goodbyes, so their time stays out of wallSeconds, and while the `leaving`
    // flags that mark an entry as left are still set.
    outcome.document = Document(options, clients, reference, frames, Since(start));
    // The battle has ended for everyone still here: each goes as a player's client does.
    std::vector<World*> staying;
    for (Client& c : clients) {
        // A leaver still waiting joins the common goodbye below, so it gets the new budget instead
        // of its own deadline. Dropped clients stay silent.
        c.leaving = false;
        if (!c.dropped && !SaidGoodbye(*c.world)) staying.push_back(c.world.get());
    }
    // A budget of 0, as offline, skips the goodbyes altogether. Running out of budget only marks
    // the document and does not change the status.
    if (goodbyeMs > 0 && !SayGoodbye(staying, options.frameSeconds, goodbyeMs, pacer, pump))
        outcome.document["goodbyesUnacknowledged"] = true;
    if (outcome.status == HeadlessBattle::kOk) {
        const nlohmann::json& ref = outcome.document["clients"][reference];
        // Only clients that stayed to the end are compared, since the records of those who left
        // stopped early. Two clients agree only when winner, ranks and causes are all equal; the
        // first difference ends the search.
        for (int i : live) {
            const nlohmann::json& other = outcome.document["clients"][i];
            if (other["winner"] != ref["winner"] || other["ranks"] != ref["ranks"] ||
                other["causes"] != ref["causes"]) {
                outcome.status = HeadlessBattle::kClientsDisagree;
                outcome.problem = "client " + std::to_string(i + 1) + " disagrees with client " +
                                  std::to_string(reference + 1) + " on the winner, the ranks or the causes";
                break;
            }
        }
    }
    // The checks run from disagreement through lost connection to invalid ranking, and the first
    // one to fail sets the status; later ones leave it alone. A lost client is therefore reported
    // even when the remaining clients agree on a winner.
    for (std::size_t i = 0; i < clients.size() && outcome.status == HeadlessBattle::kOk; ++i) {
        if (clients[i].lost.empty()) continue;
        outcome.status = HeadlessBattle::kConnectionLost;
        outcome.problem =
            "client " + std::to_string(i + 1) + " lost its connection to the relay: " + clients[i].lost;
    }
    if (outcome.status == HeadlessBattle::kOk) {
        for (int i : live) {
            std::map<int, int> ranks;
            // Unranked characters go in with rank 0, so RankingProblem reports them instead of
            // seeing a shorter list.
            for (const auto& [id, c] : clients[i].session->recorder().characters()) ranks[id] = c.rank;
            const std::string problem =
                HeadlessBattle::RankingProblem(ranks, clients[i].session->recorder().winner());
            if (problem.empty()) continue;
            outcome.status = HeadlessBattle::kInvalidRanking;
            outcome.problem = "client " + std::to_string(i + 1) + " has an invalid ranking: " + problem;
            break;
        }
    }
    return outcome;
}

// Tells why a client's create or join was refused.
struct JoinWatch : IRealtimeListener {
    std::string failure;
    void OnCreateRoomFailed(ErrorCode, const std::string& message) override { failure = message; }
    void OnJoinRoomFailed(ErrorCode, const std::string& message) override { failure = message; }
};

}  // namespace

// Checks that the ranks 1 to n are each held by exactly one of the n characters and that the
// winner holds rank 1, and returns the first problem found or an empty text. Three characters
// ranked 1, 2 and 2 pass the range check, but the second loop stops at rank 2, which two of them
// hold.
std::string HeadlessBattle::RankingProblem(const std::map<int, int>& ranks, std::optional<int> winner) {
    const int n = static_cast<int>(ranks.size());
    if (!winner) return "no winner";
    std::map<int, std::vector<int>> holders;
    for (const auto& [id, rank] : ranks) {
        // Told apart from the range check below because 0 means that no rank was ever given.
        if (rank == 0) return "character " + std::to_string(id) + " has no rank";
        if (rank < 1 || rank > n)
            return "character " + std::to_string(id) + " has rank " + std::to_string(rank) + " of " +
                   std::to_string(n);
        holders[rank].push_back(id);
    }
    for (int rank = 1; rank <= n; ++rank) {
        const auto it = holders.find(rank);
        if (it == holders.end()) return "rank " + std::to_string(rank) + " is given to nobody";
        if (it->second.size() > 1)
            return "rank " + std::to_string(rank) + " is given to " + std::to_string(it->second.size()) +
                   " characters";
    }
    if (holders[1].front() != *winner)
        return "the winner " + std::to_string(*winner) + " does not hold rank 1";
    return {};
}

// Reads which client goes and when. "2@30" is client 2 at 30 s of battle; with `drop`, "2@30+5"
// also gives its network back after 5 s, and without the "+5" it stays away. Anything else throws
// std::invalid_argument.
HeadlessBattle::Leave HeadlessBattle::ParseLeave(const std::string& text, bool drop) {
    const auto at = text.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == text.size())
        throw std::invalid_argument("expected K@SECONDS, got \"" + text + "\"");
    Leave leave;
    std::size_t used = 0;
    try {
        leave.client = std::stoi(text.substr(0, at), &used);
        // std::stoi stops at the first character it cannot use, so the count must reach the '@';
        // otherwise "2x@30" would pass as client 2. The seconds are checked the same way.
        if (used != at) throw std::invalid_argument("client");
        std::string seconds = text.substr(at + 1);
        const auto plus = seconds.find('+');
        if (plus != std::string::npos) {
            if (!drop) throw std::invalid_argument("down time of a leave");
            const std::string down = seconds.substr(plus + 1);
            leave.downSeconds = std::stof(down, &used);
            // Written as a negated comparison so that NaN, which std::stof accepts, is refused
            // along with zero and negative times.
            if (used != down.size() || !(leave.downSeconds > 0)) throw std::invalid_argument("down");
            seconds = seconds.substr(0, plus);
        }
        leave.battleSeconds = std::stof(seconds, &used);
        if (used != seconds.size()) throw std::invalid_argument("seconds");
    } catch (const std::exception&) {
        // Every parsing failure ends here, including std::out_of_range for huge numbers, so
        // callers meet one exception type and a message that quotes the whole text.
        throw std::invalid_argument(drop ? "expected K@SECONDS or K@SECONDS+DOWN, got \"" + text + "\""
                                         : "expected K@SECONDS, got \"" + text + "\"");
    }
    leave.drop = drop;
    // Outside the try block, so this more exact message is not replaced by the general one.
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
    // Speed 0 never sleeps. With no leaves, no pump and a goodbye budget of 0, Play simply steps
    // the one client as fast as it can.
    Pacer unpaced(0, options.frameSeconds);
    return Play(options, clients, {}, {}, unpaced, 0, start, 0);
}

// Cuts a document down to what a replay of client 1 can reproduce: the other clients' entries and
// the note on goodbyes go. Applied to a recorded run as well, it makes the two comparable, apart
// from the real time taken.
nlohmann::json HeadlessBattle::FirstClientView(nlohmann::json document) {
    if (auto it = document.find("clients"); it != document.end() && it->is_array() && !it->empty()) {
        // Copied into its own array first, because the next line overwrites the array it comes
        // from.
        nlohmann::json first = nlohmann::json::array({(*it)[0]});
        *it = std::move(first);
    }
    document.erase("goodbyesUnacknowledged");
    return document;
}

HeadlessBattle::Outcome HeadlessBattle::ReplayClient(std::shared_ptr<const BattleContent> content,
                                                     const BattleOptions& options,
                                                     std::shared_ptr<const NetworkTape> tape,
                                                     std::uint64_t frames) {
    const auto start = Clock::now();
    std::vector<Client> clients(1);
    Client& c = clients[0];
    c.world = std::make_unique<World>();
    auto realtime = std::make_unique<RealtimeClient>(NetworkTape::Player(tape));
    // Rejoining and the clock rate are set as RunRelay sets them for the recorded client, so that
    // this one reacts to the same traffic in the same way.
    realtime->SetAutoRejoin(true);
    if (tape->clockRate > 1) realtime->SetClockRate(tape->clockRate);
    c.world->AddSystem<RealtimeSystem>(std::move(realtime));
    c.session = std::make_unique<BattleSession>(*c.world, content, options, 0);
    RealtimeSystem& system = RealtimeSystem::Of(*c.world);
    Outcome outcome;
    if (!system.client().Connect("replay", 1, system.NowMs())) {
        outcome.status = kRelayFailed;
        outcome.problem = "the replayed client could not start";
        return outcome;
    }
    const std::string room =
        options.roomName.empty() ? "battle-" + std::to_string(options.seed) : options.roomName;
    // The rounds of RunRelay for client 1: a step, the battle loaded once in the room, the
    // record kept; the room made after the round it was made in.
    for (std::uint64_t round = 0; round < frames; ++round) {
        c.world->Step(options.frameSeconds);
        RealtimeClient& client = system.client();
        // `loaded` keeps a client that leaves the room and rejoins from loading the battle a
        // second time.
        if (!c.loaded && client.InRoom()) {
            c.loaded = true;
            c.actor = client.localActorNumber();
            c.session->LoadBattle();
        }
        c.session->AfterFrame();
        // `round` counts from 0 but the tape holds the number of rounds finished: a value of 12
        // makes the room after the step of round 11, the twelfth.
        if (static_cast<std::int64_t>(round + 1) == tape->createRoomAt)
            client.CreateRoom(room, RoomOptions{});
        if (options.maxWallSeconds > 0 && Since(start) > options.maxWallSeconds) {
            outcome.status = kNoWinner;
            outcome.problem =
                "no winner within " + std::to_string(options.maxWallSeconds) + " s of real time";
            break;
        }
    }
    outcome.document = FirstClientView(Document(options, clients, 0, frames, Since(start)));
    // Asked only while the status is still good, so a run stopped by the real time limit keeps
    // that explanation.
    if (outcome.status == kOk && !c.session->HasWinner()) {
        outcome.status = kNoWinner;
        outcome.problem = "the replayed client knew no winner after its recorded rounds";
    }
    return outcome;
}

HeadlessBattle::Outcome HeadlessBattle::RunRelay(std::shared_ptr<const BattleContent> content,
                                                 const BattleOptions& options, const Relay& relay) {
    const auto start = Clock::now();
    Outcome failed;
    failed.status = kRelayFailed;
    // Checked before anything connects, because Play uses these numbers as indexes into the
    // clients.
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
    Pacer pacer(relay.speed, options.frameSeconds);
    // Sized once and never grown, because each realtime client is given the address of its entry.
    std::vector<JoinWatch> watches(clients.size());
    auto client = [&](int i) -> RealtimeClient& { return RealtimeSystem::Of(*clients[i].world).client(); };
    // Steps every client once per round (and the in-process relay) until `done` or the
    // deadline; a client loads its battle as soon as it is in the room, as the game does.
    auto until = [&](const std::function<bool()>& done) {
        // Each call gets the full timeout afresh, so connecting, creating and joining do not eat
        // into each other's time.
        const auto deadline = Clock::now() + std::chrono::milliseconds(relay.connectTimeoutMs);
        while (Clock::now() < deadline) {
            if (relay.pump) relay.pump();
            for (Client& c : clients) {
                c.world->Step(options.frameSeconds);
                // Loading happens inside the wait, so the first client's battle is already running
                // while the others are still joining.
                if (!c.loaded && RealtimeSystem::Of(*c.world).client().InRoom()) {
                    c.loaded = true;
                    c.actor = RealtimeSystem::Of(*c.world).client().localActorNumber();
                    c.session->LoadBattle();
                }
                c.session->AfterFrame();
            }
            ++frames;
            if (done()) return true;
            pacer.Wait();
        }
        // One more look after the deadline, which also gives an answer when the timeout left no
        // room for a single round.
        return done();
    };
    // Every client connects at once, then the first makes the room and the others join it
    // together, as players' clients sent to one room would.
    for (int i = 0; i < relay.clients; ++i) {
        Client& c = clients[i];
        c.world = std::make_unique<World>();
        std::unique_ptr<IClientTransport> transport =
            relay.transport ? relay.transport() : std::make_unique<EnetClientTransport>(relay.timeoutMs);
        // Only client 1 is recorded, which is the one ReplayClient plays back.
        if (relay.tape && i == 0) transport = NetworkTape::Recorder(std::move(transport), relay.tape);
        // Taken after the recorder is wrapped around it and before ownership moves on, so a
        // network switched off during Play is switched off through the recorder too.
        c.transport = transport.get();
        auto realtime = std::make_unique<RealtimeClient>(std::move(transport));
        realtime->SetAutoRejoin(true);
        // Over a real network, paced faster than real time: the relay's limits are real seconds.
        if (!relay.transport && relay.speed > 1) {
            realtime->SetClockRate(relay.speed);
            // Kept on the tape because the replay has no relay settings to read the speed from.
            if (relay.tape && i == 0) relay.tape->clockRate = static_cast<float>(relay.speed);
        }
        c.world->AddSystem<RealtimeSystem>(std::move(realtime));
        c.session = std::make_unique<BattleSession>(*c.world, content, options, i);
        RealtimeSystem& system = RealtimeSystem::Of(*c.world);
        system.client().AddListener(&watches[i]);
        if (!system.client().Connect(relay.host, relay.port, system.NowMs())) {
            failed.problem = "client " + std::to_string(i + 1) + " could not connect to " + relay.host + ":" +
                             std::to_string(relay.port);
            return failed;
        }
    }
    auto allOf = [&](int from, const std::function<bool(RealtimeClient&)>& test) {
        for (int i = from; i < relay.clients; ++i)
            if (!test(client(i))) return false;
        return true;
    };
    // Gives the index of the first client from `from` on whose create or join was refused, or -1,
    // so the waits can end early instead of running to the timeout.
    auto refused = [&](int from) {
        for (int i = from; i < relay.clients; ++i)
            if (!watches[i].failure.empty()) return i;
        return -1;
    };
    auto unwatch = [&] {
        for (int i = 0; i < relay.clients; ++i) client(i).RemoveListener(&watches[i]);
    };
    if (!until([&] { return allOf(0, [](RealtimeClient& c) { return c.IsConnected(); }); })) {
        for (int i = 0; i < relay.clients; ++i) {
            if (client(i).IsConnected()) continue;
            failed.problem = "client " + std::to_string(i + 1) + " could not connect to " + relay.host + ":" +
                             std::to_string(relay.port);
        }
        unwatch();
        return failed;
    }
    // The number of rounds so far is stored just before the request, so the replay can ask for the
    // room after exactly as many steps.
    if (relay.tape) relay.tape->createRoomAt = static_cast<std::int64_t>(frames);
    // The request can fail at once, be refused by the relay or run out of time. The wait also ends
    // on a refusal, so being in the room is tested once more after it.
    if (!client(0).CreateRoom(room, RoomOptions{}) ||
        !until([&] { return client(0).InRoom() || refused(0) == 0; }) || !client(0).InRoom()) {
        failed.problem = "client 1 could not create room " + room +
                         (watches[0].failure.empty() ? std::string() : ": " + watches[0].failure);
        unwatch();
        return failed;
    }
    for (int i = 1; i < relay.clients; ++i) {
        if (!client(i).JoinRoom(room)) {
            failed.problem = "client " + std::to_string(i + 1) + " could not ask to join room " + room;
            unwatch();
            return failed;
        }
    }
    // The result is not needed: whether the wait ended by success, refusal or timeout, the loop
    // below finds any client that is not in the room and names it.
    until([&] { return refused(1) >= 0 || allOf(1, [](RealtimeClient& c) { return c.InRoom(); }); });
    for (int i = 1; i < relay.clients; ++i) {
        if (client(i).InRoom()) continue;
        failed.problem = "client " + std::to_string(i + 1) + " could not join room " + room +
                         (watches[i].failure.empty() ? std::string() : ": " + watches[i].failure);
        unwatch();
        return failed;
    }
    unwatch();
    // The same pacer, start time and round count carry on, so the document's frames and
    // wallSeconds include connecting and joining, and so does the real time limit.
    return Play(options, clients, relay.leaves, relay.pump, pacer, relay.goodbyeTimeoutMs, start, frames);
}

}  // namespace kestrel
