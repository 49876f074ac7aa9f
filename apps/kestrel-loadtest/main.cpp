// kestrel-loadtest: rooms x clients against one or more relays; each client streams at a rate
// and raises a reliable event every tenth tick; prints one JSON object with the figures.
// Clients connect in waves, start streaming at random phases and are serviced by several
// threads. The wire figures count what the clients' sockets received with IP and UDP
// headers, against the payload (the encoded stream data and event content) they received.
#include "platform/base/Log.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/RealtimeClient.h"
#include "platform/net/ValueCodec.h"

#include <sys/epoll.h>
#include <sys/resource.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using namespace kestrel;
using Clock = std::chrono::steady_clock;

// The clock is steady and its value is also the time stamp inside messages. Sender and receiver
// live in this one process, so a receiver can subtract a stamp from its own NowUs() to get a
// latency. Divided by 1000 it is the millisecond clock given to Connect and Service.
std::int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

constexpr std::uint8_t kReliableEvent = 1;

// The encoded stream data is exactly `bytes`: index, tick and time, then padding.
constexpr int kStreamHeaderBytes = 29;  // array header 5, int32 5, int32 5, int64 9, byte array header 5

// Each client fills its own copy and main adds them up once the serving threads have ended.
// `expected` is counted at the sender and `received` at the receiver, so the two can only be
// compared in the sum over all clients.
struct Figures {
    std::uint64_t payloadBytes = 0;  // encoded data of the updates and events received
    // Reliable events are counted here as well as in the reliable figures. In a room of 15, one
    // update adds 1 to `sent` and 14 to `expected`.
    std::uint64_t sent = 0, expected = 0, received = 0;
    std::uint64_t reliableSent = 0, reliableExpected = 0, reliableReceived = 0, duplicates = 0;
    // One entry per accepted update or event, in order of arrival; main sorts the merged list.
    std::vector<std::int64_t> latencyUs;
};

// One simulated member of a room. It is the listener of its own RealtimeClient and also supplies
// the stream writer and readers. Nothing here is locked: main touches a client only while no Serve
// thread runs, and each client belongs to one share.
class LoadClient : public IRealtimeListener {
public:
    LoadClient(int index, int room, bool creator, int bytes)
        : index_(index),
          room_(room),
          creator_(creator),
          padding_(static_cast<std::size_t>(std::max(0, bytes - kStreamHeaderBytes)), 0x5A),
          streamBytes_(bytes) {
        // The raw pointer is kept because ownership moves into RealtimeClient, while fd() and the
        // byte counters still need the transport. It is valid only as long as `client` is.
        auto transport = std::make_unique<EnetClientTransport>(15000);
        transport_ = transport.get();
        client = std::make_unique<RealtimeClient>(std::move(transport));
        client->SetAppVersion("loadtest");
        client->AddListener(this);
    }

    std::string RoomName() const { return "load-" + std::to_string(room_); }
    int fd() const { return transport_->socketHandle(); }
    std::uint64_t wireBytes() const { return transport_->receivedBytes(); }
    std::uint64_t datagrams() const { return transport_->receivedDatagrams(); }
    bool creator() const { return creator_; }

    // Streaming starts at `startMs` on the client clock (a random phase).
    void Start(int rate, std::int64_t startMs) {
        client->SetSendRate(rate);
        // The other clients work this id out in WatchOthers instead of being told it, so it has to
        // be the first view this client allocates.
        view_ = client->AllocateViewId();
        startMs_ = startMs;
        client->SetObserved(
            view_, [this](NetworkStream& s) { Tick(s); }, nullptr);
        sending = true;
    }
    // Only the writer goes away. The readers set by WatchOthers stay, so updates still under way
    // are counted during the drain.
    void Stop() {
        sending = false;
        client->SetObserved(view_, nullptr, nullptr);
    }
    // Readers for every other member's view (actor * 1000 + 1).
    void WatchOthers() {
        // Needs a current room, and covers just the players known at this moment. Main therefore
        // calls it after every client has seen its room full.
        for (const auto& [actor, p] : client->currentRoom()->players) {
            if (actor == client->localActorNumber()) continue;
            int view = actor * RealtimeClient::kViewIdsPerActor + 1;
            client->SetObserved(view, nullptr, [this](NetworkStream& s) { OnStream(s); });
        }
    }

    // Counts a reliable event once per sender and sequence number. Content of another shape is
    // dropped without being counted, so it later shows up as lost.
    void OnEvent(const EventData& e) override {
        if (e.code != kReliableEvent) return;
        const auto* a = e.content.Get<Value::Array>();
        std::int32_t seq = 0;
        std::int64_t at = 0;
        if (!a || a->size() < 2 || !FromValue((*a)[0], seq) || !FromValue((*a)[1], at)) return;
        // A sender seen for the first time starts at 0, which is also the first number Tick gives
        // out. After 4 the entry is 5: a second 4 is a duplicate, while a 7 is accepted and the
        // missing 5 and 6 appear only as expected but not received.
        auto& next = nextReliable_[e.sender];
        if (seq < next) {
            ++figures.duplicates;
            return;
        }
        next = seq + 1;
        ++figures.reliableReceived;
        ++figures.received;
        // The content is encoded again just to learn its size; updates use the configured size
        // instead.
        figures.payloadBytes += ValueCodec::Encode(e.content).size();
        figures.latencyUs.push_back(NowUs() - at);
    }
    void OnJoinedRoom() override { joined = true; }
    // A non-empty `failure` also ends the waiting in main's create and join phases, so a refused
    // client does not hold them up until the deadline.
    void OnJoinRoomFailed(ErrorCode, const std::string& m) override { failure = m; }
    void OnCreateRoomFailed(ErrorCode, const std::string& m) override { failure = m; }
    void OnDisconnected(const std::string& r) override { failure = "disconnected: " + r; }

    std::unique_ptr<RealtimeClient> client;
    Figures figures;
    bool joined = false;
    bool sending = false;
    std::string failure;
    // Set by main before Start, since Tick multiplies by it to find how many receptions to expect.
    int othersInRoom = 0;

private:
    // Stream writer. Before the start phase, or after Stop, it returns without writing a value and
    // without advancing the tick, so nothing is counted as sent.
    void Tick(NetworkStream& s) {
        if (!sending || NowUs() / 1000 < startMs_) return;
        // Incremented before use, so the first tick sent is 1. OnStream depends on that: its entry
        // for a new sender is 0 and it accepts only higher ticks.
        ++tick_;
        s.SendNext(static_cast<std::int32_t>(index_));
        s.SendNext(static_cast<std::int32_t>(tick_));
        s.SendNext(NowUs());
        s.SendNext(padding_);
        ++figures.sent;
        figures.expected += static_cast<std::uint64_t>(othersInRoom);
        // At a rate of 10 this is one event per second per client, on ticks 10, 20, 30 and so on.
        if (tick_ % 10 == 0) {
            // Sequence number and time must stay the first two elements, as OnEvent reads them by
            // position. The padding is there for its size alone.
            Value ev(Value::Array{Value(static_cast<std::int32_t>(reliableSeq_++)), Value(NowUs()),
                                  Value(padding_)});
            client->RaiseEvent(kReliableEvent, ev, {ReceiverGroup::Others, {}});
            ++figures.sent;
            ++figures.reliableSent;
            figures.expected += static_cast<std::uint64_t>(othersInRoom);
            figures.reliableExpected += static_cast<std::uint64_t>(othersInRoom);
        }
    }
    // Reads in the order Tick wrote; the padding is left unread. An update that arrives after a
    // newer one counts under `duplicates`: with ticks 5, 7, 6 the first two are received and the 6
    // is not.
    void OnStream(NetworkStream& s) {
        std::int32_t from = 0, seq = 0;
        std::int64_t at = 0;
        if (!s.ReceiveNext(from) || !s.ReceiveNext(seq) || !s.ReceiveNext(at)) return;
        auto& last = lastStream_[from];
        if (seq <= last) {
            ++figures.duplicates;
            return;
        }
        last = seq;
        ++figures.received;
        // Not measured but taken from the option, so it is right only while kStreamHeaderBytes
        // matches the encoding of the values Tick writes.
        figures.payloadBytes += static_cast<std::uint64_t>(streamBytes_);
        figures.latencyUs.push_back(NowUs() - at);
    }

    int index_, room_;
    bool creator_;
    Value::ByteArray padding_;
    int streamBytes_;
    std::int64_t startMs_ = 0;
    EnetClientTransport* transport_;
    int view_ = 0;
    int tick_ = 0;
    int reliableSeq_ = 0;
    // Holds the next number wanted, keyed by the sender's actor number. lastStream_ holds the last
    // tick seen, keyed by the load client's index. Both can start from a default 0 because events
    // count from 0 and ticks from 1.
    std::map<int, std::int32_t> nextReliable_;
    std::map<int, std::int32_t> lastStream_;
};

// Services a share of the clients: each one when its socket is readable, when its stream
// writers are due, and at least every 200 ms (pings, ENet's timers). Each thread judges only
// its own clients, so no state is shared between threads.
using Until = std::function<bool(LoadClient&)>;

// Ends when `until` holds for every client of the share or at the deadline, without telling which,
// so callers check the outcome themselves. A null `until` means run to the deadline.
void Serve(std::vector<LoadClient*>& clients, const Until& until, Clock::time_point deadline) {
    constexpr std::int64_t kFullMs = 200;
    // epoll: one poll() over hundreds of sockets per wake-up costs the kernel more than the clients.
    const int ep = epoll_create1(0);
    if (ep < 0) return;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        // A client without a socket is still serviced by time. The epoll set is rebuilt on each
        // call, so sockets opened between two calls are picked up by the next one.
        if (clients[i]->fd() < 0) continue;
        epoll_event e{};
        e.events = EPOLLIN;
        // The index, not the descriptor, so that an event leads straight to its entry in
        // `readable`.
        e.data.u64 = i;
        epoll_ctl(ep, EPOLL_CTL_ADD, clients[i]->fd(), &e);
    }
    // Zero makes practically every client due in the first pass, whatever its socket says.
    std::vector<std::int64_t> lastMs(clients.size(), 0);
    std::vector<char> readable(clients.size(), 0);
    // A limit per wake-up, not on clients: the events are level-triggered, so sockets that did not
    // fit are reported again by the next wait.
    std::vector<epoll_event> events(256);
    auto done = [&] {
        return until && std::all_of(clients.begin(), clients.end(), [&](LoadClient* c) { return until(*c); });
    };
    while (!done() && Clock::now() < deadline) {
        std::int64_t nowMs = NowUs() / 1000;
        // At most 10 ms, so that `until` and the deadline are looked at often. A client last
        // serviced 195 ms ago whose stream is due in 3 ms gives min(5, 3) = 3. An overdue one
        // gives a negative value, which is raised to 0 for epoll_wait.
        std::int64_t wait = 10;
        for (std::size_t i = 0; i < clients.size(); ++i)
            wait = std::min(wait, std::min(lastMs[i] + kFullMs, clients[i]->client->nextStreamMs()) - nowMs);
        const int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()),
                                 static_cast<int>(std::max<std::int64_t>(0, wait)));
        // An interrupted wait returns -1; the loop is then skipped and the pass goes on with the
        // clients that are due by time.
        for (int k = 0; k < n; ++k) readable[events[static_cast<std::size_t>(k)].data.u64] = 1;
        // Read again because the wait may have taken several milliseconds, and a client that
        // became due meanwhile should be serviced in this pass.
        nowMs = NowUs() / 1000;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            const bool due = nowMs >= lastMs[i] + kFullMs || nowMs >= clients[i]->client->nextStreamMs();
            if (due || readable[i]) {
                readable[i] = 0;
                clients[i]->client->Service(nowMs);
                lastMs[i] = nowMs;
            }
        }
    }
    close(ep);
}

// Runs one thread per share and joins them all before returning. The join is what lets main read
// and change the clients between calls without locks, and keeps the captured references valid.
// `until` is called from several threads at once, so it may only read what it shares.
void ServeAll(std::vector<std::vector<LoadClient*>>& shares, const Until& until, Clock::time_point deadline) {
    std::vector<std::thread> threads;
    for (auto& share : shares)
        threads.emplace_back([&share, &until, deadline] { Serve(share, until, deadline); });
    for (auto& t : threads) t.join();
}

// utime + stime of a process, in seconds; empty when it cannot be read.
std::optional<double> CpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself contain spaces or parentheses, so
    // counting fields is reliable only after the last one.
    auto close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    // Fields after the name start at the state (field 3); utime and stime are 14 and 15.
    for (int n = 3; n <= 15 && fields >> f; ++n) {
        if (n == 14) utime = std::stoull(f);
        if (n == 15) stime = std::stoull(f);
    }
    // Fewer fields than expected leave the stream failed, so a cut-off line gives no value rather
    // than a wrong one.
    if (!fields) return std::nullopt;
    // The kernel counts in clock ticks: 250 ticks at 100 per second are 2.5 seconds.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A kestrel-relay process on this machine listening on `port` (its command line names it).
std::optional<int> FindRelay(std::uint16_t port) {
    std::optional<int> found;
    std::error_code error;
    // With the error code, a /proc that cannot be opened gives an empty loop and so no result.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string dir = entry.path().filename().string();
        if (dir.empty() || !std::all_of(dir.begin(), dir.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int pid = std::stoi(dir);
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        // The process may have ended since the directory was listed.
        if (!comm) continue;
        std::string name;
        std::getline(comm, name);
        // The kernel cuts this name to 15 characters; the 13 of "kestrel-relay" fit.
        if (name != "kestrel-relay") continue;
        std::ifstream cmd("/proc/" + std::to_string(pid) + "/cmdline");
        std::string line((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
        std::vector<std::string> args;
        std::string arg;
        // Each argument in cmdline ends with a zero byte, so splitting there keeps arguments with
        // spaces whole.
        for (char c : line) {
            if (c == '\0') {
                args.push_back(arg);
                arg.clear();
            } else {
                arg += c;
            }
        }
        bool match = false;
        for (std::size_t a = 0; a < args.size(); ++a) {
            // Both spellings of the option are accepted. A relay started without --port is not
            // found, even if it listens on this port.
            if (args[a] == "--port" && a + 1 < args.size() && args[a + 1] == std::to_string(port))
                match = true;
            if (args[a] == "--port=" + std::to_string(port)) match = true;
        }
        if (!match) continue;
        if (found) return std::nullopt;  // more than one: ambiguous
        found = pid;
    }
    return found;
}

struct Endpoint {
    std::string host;
    std::uint16_t port = 0;
};

}  // namespace

// Runs the phases in a fixed order: connect, create, join, stream and measure, drain, report,
// disconnect. Returns 2 for a relay without a port or too many clients, and 1 when a phase fails
// or a reliable event was lost; other option errors leave through CLI11_PARSE with its own code.
int main(int argc, char** argv) {
    std::string relayList = "127.0.0.1:5055";
    int rooms = 10, perRoom = 15, rate = 10, bytes = 60, threads = 0, wave = 500;
    double seconds = 10;
    bool json = false;
    std::vector<int> relayPids;
    std::uint32_t seed = 1;
    CLI::App app{"kestrel-loadtest: load kestrel-relays with rooms of streaming clients"};
    app.add_option("--relay", relayList,
                   "HOST:PORT of the relay; several, separated by commas, share the rooms")
        ->capture_default_str();
    app.add_option("--rooms", rooms, "rooms")->capture_default_str()->check(CLI::Range(1, 20000));
    app.add_option("--clients", perRoom, "clients per room")
        ->capture_default_str()
        ->check(CLI::Range(1, 255));
    app.add_option("--rate", rate, "stream updates per second per client")
        ->capture_default_str()
        ->check(CLI::Range(1, 100));
    // The lower bound is the header size: below it the padding would be empty and the update
    // larger than the size OnStream counts.
    app.add_option("--bytes", bytes, "encoded payload bytes per update")
        ->capture_default_str()
        ->check(CLI::Range(kStreamHeaderBytes, 8000));
    app.add_option("--seconds", seconds, "measured duration")
        ->capture_default_str()
        ->check(CLI::Range(0.5, 3600.0));
    app.add_option("--threads", threads, "client threads (0: the cores less two, at least two, at most 16)")
        ->capture_default_str()
        ->check(CLI::Range(0, 64));
    app.add_option("--wave", wave, "clients that connect at once; the next wave waits for them")
        ->capture_default_str()
        ->check(CLI::Range(1, 20000));
    app.add_option("--relay-pid", relayPids,
                   "relay processes on this machine whose CPU time is measured (default: the kestrel-relay "
                   "listening on each --relay port, when there is exactly one)");
    app.add_option("--seed", seed, "seed of the clients' phases")->capture_default_str();
    app.add_flag("--json", json, "print the figures as one JSON object");
    CLI11_PARSE(app, argc, argv);
    std::vector<Endpoint> relays;
    {
        std::stringstream list(relayList);
        std::string item;
        while (std::getline(list, item, ',')) {
            auto colon = item.rfind(':');
            if (colon == std::string::npos) {
                std::cerr << "kestrel-loadtest: --relay must be HOST:PORT[,HOST:PORT...]\n";
                return 2;
            }
            relays.push_back(
                {item.substr(0, colon), static_cast<std::uint16_t>(std::stoi(item.substr(colon + 1)))});
        }
    }
    // The option ranges alone would allow 20000 x 255 = 5100000 clients, so the product has its
    // own limit.
    const long clientCount = static_cast<long>(rooms) * perRoom;
    if (clientCount > 20000) {
        std::cerr << "kestrel-loadtest: at most 20000 clients (" << clientCount << " asked)\n";
        return 2;
    }
    // One socket per client.
    rlimit files{};
    // Raises the soft limit to the hard one, which needs no privileges. A failure is ignored here.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    // 8 cores give 6 threads, 32 give 16, and 1 core or an unknown count (0) gives 2.
    if (threads == 0) threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 2, 2, 16);
    // Process ids given as options replace the search entirely. A relay that is not found adds
    // nothing, so the CPU figure covers just the processes in this list.
    if (relayPids.empty()) {
        for (const auto& r : relays)
            if (auto pid = FindRelay(r.port)) relayPids.push_back(*pid);
    }
    Log::SetLevel(LogLevel::Warning);

    std::vector<std::unique_ptr<LoadClient>> clients;
    for (int r = 0; r < rooms; ++r) {
        for (int c = 0; c < perRoom; ++c)
            clients.push_back(std::make_unique<LoadClient>(r * perRoom + c, r, c == 0, bytes));
    }
    std::vector<std::vector<LoadClient*>> shares(static_cast<std::size_t>(threads));
    // Dealt out in turn, so with 4 threads the first has clients 0, 4, 8 and so on, and a room is
    // spread over threads. The shares hold plain pointers; `clients` owns the objects and has to
    // outlive every ServeAll.
    for (std::size_t i = 0; i < clients.size(); ++i) shares[i % shares.size()].push_back(clients[i].get());
    auto fail = [&](const std::string& what) {
        int bad = 0;
        std::string first;
        for (auto& c : clients) {
            if (!c->joined) {
                ++bad;
                if (first.empty()) first = c->failure;
            }
        }
        std::cerr << "kestrel-loadtest: " << what << " (" << bad << " clients; first reason: " << first
                  << ")\n";
        return 1;
    };
    // Needed after each wait because ServeAll also returns at its deadline. Call it only between
    // ServeAll calls.
    auto all = [&](const Until& pred) {
        return std::all_of(clients.begin(), clients.end(), [&](auto& c) { return pred(*c); });
    };

    // Connect in waves (a burst of thousands of handshakes overflows the relay's socket), the
    // clients connected so far serviced meanwhile; then creators create, the others join.
    Until connected = [](LoadClient& c) { return c.client->IsConnected(); };
    for (std::size_t from = 0; from < clients.size(); from += static_cast<std::size_t>(wave)) {
        const std::size_t to = std::min(clients.size(), from + static_cast<std::size_t>(wave));
        for (std::size_t i = from; i < to; ++i) {
            // Chosen by room, not by client, since all members must meet on the same relay. With
            // 15 per room and 2 relays, clients 0 to 14 use the first, 15 to 29 the second, 30 to
            // 44 the first again.
            const Endpoint& r = relays[(i / static_cast<std::size_t>(perRoom)) % relays.size()];
            if (!clients[i]->client->Connect(r.host, r.port, NowUs() / 1000))
                return fail("cannot start connecting");
        }
        // Done when this wave is in: the ones not yet asked to connect count as done.
        ServeAll(
            shares,
            [&](LoadClient& c) { return connected(c) || c.client->state() == ClientState::Disconnected; },
            Clock::now() + std::chrono::seconds(30));
    }
    // The wait above also accepts clients that dropped back to disconnected; this check catches
    // them.
    if (!all(connected)) return fail("clients could not connect");
    // The rooms have to exist before anyone joins by name, hence two separate phases.
    for (auto& c : clients) {
        if (c->creator()) {
            RoomOptions o;
            o.maxPlayers = perRoom;
            c->client->CreateRoom(c->RoomName(), o);
        }
    }
    // Clients that are not creators count as done at once. A failed creation is not reported here
    // but by the check for full rooms below.
    ServeAll(
        shares, [](LoadClient& c) { return !c.creator() || c.joined || !c.failure.empty(); },
        Clock::now() + std::chrono::seconds(30));
    for (auto& c : clients) {
        if (!c->creator()) c->client->JoinRoom(c->RoomName());
    }
    // Tests the client's own view of the room, not just that it joined. WatchOthers goes through
    // that player list, so a client that did not yet know a member would never read its stream.
    Until full = [&](LoadClient& c) {
        return c.joined && c.client->currentRoom() && c.client->currentRoom()->playerCount() == perRoom;
    };
    ServeAll(
        shares, [&](LoadClient& c) { return full(c) || !c.failure.empty(); },
        Clock::now() + std::chrono::seconds(30));
    if (!all(full)) return fail("clients could not join");

    std::mt19937 rng(seed);
    // One send interval: 0 to 99 ms at a rate of 10, 0 to 9 ms at 100. The offsets keep the
    // clients from all sending at the same instant, and the seed makes them repeatable.
    std::uniform_int_distribution<int> phase(0, std::max(0, 1000 / rate - 1));
    const std::int64_t startMs = NowUs() / 1000;
    for (auto& c : clients) {
        c->othersInRoom = perRoom - 1;
        c->WatchOthers();
        c->Start(rate, startMs + phase(rng));
    }
    struct Wire {
        std::uint64_t bytes = 0, datagrams = 0, payload = 0;
    };
    // Sums counters that run from the start of each client, so only the difference of two
    // snapshots means anything. Take them while no serving thread runs.
    auto wire = [&] {
        Wire w;
        for (auto& c : clients) {
            w.bytes += c->wireBytes();
            w.datagrams += c->datagrams();
            w.payload += c->figures.payloadBytes;
        }
        return w;
    };
    auto relayCpu = [&]() -> std::optional<double> {
        if (relayPids.empty()) return std::nullopt;
        double sum = 0;
        for (int pid : relayPids) {
            auto s = CpuSeconds(pid);
            // One unreadable process voids the whole sum, as a partial one would make the
            // difference between two readings meaningless.
            if (!s) return std::nullopt;
            sum += *s;
        }
        return sum;
    };
    // Taken right around the measured run, so the traffic of connecting, joining and draining
    // stays out of the wire and CPU figures. The received counts and latencies do include the
    // drain.
    const Wire wireBefore = wire();
    const auto cpuBefore = relayCpu();
    auto start = Clock::now();
    ServeAll(shares, nullptr, start + std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    // The real duration, since the threads may run a little past the deadline; the rates are
    // divided by it.
    const double measured = std::chrono::duration<double>(Clock::now() - start).count();
    const auto cpuAfter = relayCpu();
    const Wire wireAfter = wire();
    for (auto& c : clients) c->Stop();
    // Drain: reliable messages still in flight arrive or count as lost.
    ServeAll(shares, nullptr, Clock::now() + std::chrono::seconds(2));

    // Payload bytes are not summed here: they come from the snapshots, to cover the same span as
    // the wire bytes.
    Figures total;
    for (auto& c : clients) {
        total.sent += c->figures.sent;
        total.expected += c->figures.expected;
        total.received += c->figures.received;
        total.reliableExpected += c->figures.reliableExpected;
        total.reliableReceived += c->figures.reliableReceived;
        total.duplicates += c->figures.duplicates;
        total.latencyUs.insert(total.latencyUs.end(), c->figures.latencyUs.begin(),
                               c->figures.latencyUs.end());
    }
    std::sort(total.latencyUs.begin(), total.latencyUs.end());
    // Picks an existing sample, rounding the rank down, and converts to milliseconds. For 1000
    // samples p99 is index 989, from 0.99 x 999 = 989.01. The empty case must come first, because
    // size() - 1 would wrap around.
    auto pct = [&](double p) {
        if (total.latencyUs.empty()) return 0.0;
        auto i = static_cast<std::size_t>(p * static_cast<double>(total.latencyUs.size() - 1));
        return static_cast<double>(total.latencyUs[i]) / 1000.0;
    };
    // The counts are unsigned; the minimum keeps the result at 0 instead of wrapping if more
    // arrived than expected.
    std::uint64_t reliableLost =
        total.reliableExpected - std::min(total.reliableExpected, total.reliableReceived);
    // IPv4 and UDP headers on every datagram; ENet's own headers are in the socket's count.
    constexpr std::uint64_t kIpUdpHeaderBytes = 28;
    const std::uint64_t datagrams = wireAfter.datagrams - wireBefore.datagrams;
    // For example, 1000 datagrams with 80000 bytes of UDP content make 80000 + 28000 = 108000.
    const std::uint64_t ipBytes = wireAfter.bytes - wireBefore.bytes + kIpUdpHeaderBytes * datagrams;
    const std::uint64_t payload = wireAfter.payload - wireBefore.payload;
    const double wireRatio = payload > 0 ? static_cast<double>(ipBytes) / static_cast<double>(payload) : 0.0;
    std::string cpu = "null";
    // Percent of one core, summed over the relays: 15 CPU seconds in a run of 10 seconds are
    // 150.0. Without a reading it stays "null", which is printed unquoted and so is a JSON null.
    if (cpuBefore && cpuAfter) cpu = fmt::format("{0:.1f}", 100.0 * (*cpuAfter - *cpuBefore) / measured);
    const double ratioReceived =
        total.expected > 0 ? static_cast<double>(total.received) / static_cast<double>(total.expected) : 0.0;
    if (json) {
        std::printf(
            "{\"clients\": %zu, \"sent\": %llu, \"expected\": %llu, \"received\": %llu, \"receivedRatio\": "
            "%.4f, "
            "\"reliableLost\": %llu, \"duplicates\": %llu, \"latencyMs\": {\"p50\": %.3f, \"p99\": %.3f, "
            "\"max\": %.3f}, "
            "\"relayCpuPercent\": %s, \"datagramsPerSecond\": %.0f, \"wireBytesPerSecond\": %.0f, "
            "\"payloadBytesPerSecond\": %.0f, \"wireRatio\": %.3f, \"threads\": %d}\n",
            clients.size(), static_cast<unsigned long long>(total.sent),
            static_cast<unsigned long long>(total.expected), static_cast<unsigned long long>(total.received),
            ratioReceived, static_cast<unsigned long long>(reliableLost),
            static_cast<unsigned long long>(total.duplicates), pct(0.5), pct(0.99), pct(1.0), cpu.c_str(),
            static_cast<double>(datagrams) / measured, static_cast<double>(ipBytes) / measured,
            static_cast<double>(payload) / measured, wireRatio, threads);
    } else {
        std::printf(
            "clients %zu sent %llu expected %llu received %llu (%.4f) reliableLost %llu duplicates %llu p50 "
            "%.3f ms "
            "p99 %.3f ms max %.3f ms relay cpu %s %% datagrams/s %.0f wire bytes/s %.0f wire ratio %.3f\n",
            clients.size(), static_cast<unsigned long long>(total.sent),
            static_cast<unsigned long long>(total.expected), static_cast<unsigned long long>(total.received),
            ratioReceived, static_cast<unsigned long long>(reliableLost),
            static_cast<unsigned long long>(total.duplicates), pct(0.5), pct(0.99), pct(1.0), cpu.c_str(),
            static_cast<double>(datagrams) / measured, static_cast<double>(ipBytes) / measured, wireRatio);
    }
    // The figures are out before the disconnect phase begins, whatever happens in it.
    std::fflush(stdout);
    for (auto& c : clients) c->client->Disconnect();
    ServeAll(shares, nullptr, Clock::now() + std::chrono::milliseconds(200));
    // Only lost reliable events make the run fail. Lost stream updates just lower the received
    // ratio.
    return reliableLost == 0 ? 0 : 1;
}
