// kestrel-loadtest: rooms x clients against a relay; each client streams at a rate and
// raises a reliable event every tenth tick; prints one JSON object with the figures.
#include "platform/base/Log.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/RealtimeClient.h"

#include <CLI/CLI.hpp>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <thread>
#include <vector>

namespace {

using namespace kestrel;
using Clock = std::chrono::steady_clock;

std::int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

constexpr std::uint8_t kReliableEvent = 1;

struct Figures {
    std::uint64_t sent = 0, expected = 0, received = 0;
    std::uint64_t reliableSent = 0, reliableExpected = 0, reliableReceived = 0, duplicates = 0;
    std::vector<std::int64_t> latencyUs;
};

class LoadClient : public IRealtimeListener {
public:
    LoadClient(int index, int room, bool creator, int bytes)
        : index_(index), room_(room), creator_(creator), padding_(static_cast<std::size_t>(std::max(0, bytes - 20)), 0x5A) {
        auto transport = std::make_unique<EnetClientTransport>(15000);
        transport_ = transport.get();
        client = std::make_unique<RealtimeClient>(std::move(transport));
        client->SetAppVersion("loadtest");
        client->AddListener(this);
    }

    std::string RoomName() const { return "load-" + std::to_string(room_); }
    int fd() const { return transport_->socketHandle(); }
    bool creator() const { return creator_; }

    void Start(int rate) {
        client->SetSendRate(rate);
        view_ = client->AllocateViewId();
        client->SetObserved(view_, [this](NetworkStream& s) { Tick(s); }, nullptr);
        sending = true;
    }
    void Stop() {
        sending = false;
        client->SetObserved(view_, nullptr, nullptr);
    }
    // Readers for every other member's view (actor * 1000 + 1).
    void WatchOthers() {
        for (const auto& [actor, p] : client->currentRoom()->players) {
            if (actor == client->localActorNumber()) continue;
            int view = actor * RealtimeClient::kViewIdsPerActor + 1;
            client->SetObserved(view, nullptr, [this](NetworkStream& s) { OnStream(s); });
        }
    }

    void OnEvent(const EventData& e) override {
        if (e.code != kReliableEvent) return;
        const auto* a = e.content.Get<Value::Array>();
        std::int32_t seq = 0;
        std::int64_t at = 0;
        if (!a || a->size() < 2 || !FromValue((*a)[0], seq) || !FromValue((*a)[1], at)) return;
        auto& next = nextReliable_[e.sender];
        if (seq < next) {
            ++figures.duplicates;
            return;
        }
        next = seq + 1;
        ++figures.reliableReceived;
        ++figures.received;
        figures.latencyUs.push_back(NowUs() - at);
    }
    void OnJoinedRoom() override { joined = true; }
    void OnJoinRoomFailed(ErrorCode, const std::string& m) override { failure = m; }
    void OnCreateRoomFailed(ErrorCode, const std::string& m) override { failure = m; }
    void OnDisconnected(const std::string& r) override { failure = "disconnected: " + r; }

    std::unique_ptr<RealtimeClient> client;
    Figures figures;
    bool joined = false;
    bool sending = false;
    std::string failure;
    int othersInRoom = 0;

private:
    void Tick(NetworkStream& s) {
        if (!sending) return;
        ++tick_;
        s.SendNext(static_cast<std::int32_t>(index_));
        s.SendNext(static_cast<std::int32_t>(tick_));
        s.SendNext(NowUs());
        s.SendNext(padding_);
        ++figures.sent;
        figures.expected += static_cast<std::uint64_t>(othersInRoom);
        if (tick_ % 10 == 0) {
            Value ev(Value::Array{Value(static_cast<std::int32_t>(reliableSeq_++)), Value(NowUs()), Value(padding_)});
            client->RaiseEvent(kReliableEvent, ev, {ReceiverGroup::Others, {}});
            ++figures.sent;
            ++figures.reliableSent;
            figures.expected += static_cast<std::uint64_t>(othersInRoom);
            figures.reliableExpected += static_cast<std::uint64_t>(othersInRoom);
        }
    }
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
        figures.latencyUs.push_back(NowUs() - at);
    }

    int index_, room_;
    bool creator_;
    Value::ByteArray padding_;
    EnetClientTransport* transport_;
    int view_ = 0;
    int tick_ = 0;
    int reliableSeq_ = 0;
    std::map<int, std::int32_t> nextReliable_;
    std::map<int, std::int32_t> lastStream_;
};

// Services a share of the clients: all of them every few ms, the readable ones at once.
// Each thread judges only its own clients, so no state is shared between threads.
using Until = std::function<bool(LoadClient&)>;

void Serve(std::vector<LoadClient*>& clients, const Until& until, Clock::time_point deadline) {
    std::vector<pollfd> fds(clients.size());
    auto lastFull = Clock::now() - std::chrono::seconds(1);
    auto done = [&] { return until && std::all_of(clients.begin(), clients.end(), [&](LoadClient* c) { return until(*c); }); };
    while (!done() && Clock::now() < deadline) {
        for (std::size_t i = 0; i < clients.size(); ++i) fds[i] = pollfd{clients[i]->fd(), POLLIN, 0};
        poll(fds.data(), fds.size(), 2);
        auto now = Clock::now();
        bool full = now - lastFull >= std::chrono::milliseconds(5);
        if (full) lastFull = now;
        std::int64_t nowMs = NowUs() / 1000;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (full || (fds[i].revents & POLLIN)) clients[i]->client->Service(nowMs);
        }
    }
}

void ServeAll(std::vector<std::vector<LoadClient*>>& shares, const Until& until, Clock::time_point deadline) {
    std::vector<std::thread> threads;
    for (auto& share : shares) threads.emplace_back([&share, &until, deadline] { Serve(share, until, deadline); });
    for (auto& t : threads) t.join();
}

}  // namespace

int main(int argc, char** argv) {
    std::string relayAddress = "127.0.0.1:5055";
    int rooms = 10, perRoom = 15, rate = 10, bytes = 60, threads = 2;
    double seconds = 10;
    bool json = false;
    CLI::App app{"kestrel-loadtest: load a kestrel-relay with rooms of streaming clients"};
    app.add_option("--relay", relayAddress, "HOST:PORT of the relay")->capture_default_str();
    app.add_option("--rooms", rooms, "rooms")->capture_default_str()->check(CLI::Range(1, 1000));
    app.add_option("--clients", perRoom, "clients per room")->capture_default_str()->check(CLI::Range(1, 255));
    app.add_option("--rate", rate, "stream updates per second per client")->capture_default_str()->check(CLI::Range(1, 100));
    app.add_option("--bytes", bytes, "payload bytes per update")->capture_default_str()->check(CLI::Range(20, 8000));
    app.add_option("--seconds", seconds, "measured duration")->capture_default_str()->check(CLI::Range(0.5, 3600.0));
    app.add_option("--threads", threads, "client threads")->capture_default_str()->check(CLI::Range(1, 64));
    app.add_flag("--json", json, "print the figures as one JSON object");
    CLI11_PARSE(app, argc, argv);
    auto colon = relayAddress.rfind(':');
    if (colon == std::string::npos) {
        std::cerr << "kestrel-loadtest: --relay must be HOST:PORT\n";
        return 2;
    }
    std::string host = relayAddress.substr(0, colon);
    auto port = static_cast<std::uint16_t>(std::stoi(relayAddress.substr(colon + 1)));
    Log::SetLevel(LogLevel::Warning);

    std::vector<std::unique_ptr<LoadClient>> clients;
    for (int r = 0; r < rooms; ++r) {
        for (int c = 0; c < perRoom; ++c) clients.push_back(std::make_unique<LoadClient>(r * perRoom + c, r, c == 0, bytes));
    }
    std::vector<std::vector<LoadClient*>> shares(static_cast<std::size_t>(threads));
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
        std::cerr << "kestrel-loadtest: " << what << " (" << bad << " clients; first reason: " << first << ")\n";
        return 1;
    };

    // Connect, then creators create, then the others join by name.
    for (auto& c : clients) {
        if (!c->client->Connect(host, port, NowUs() / 1000)) return fail("cannot start connecting");
    }
    auto all = [&](const Until& pred) {
        return std::all_of(clients.begin(), clients.end(), [&](auto& c) { return pred(*c); });
    };
    Until connected = [](LoadClient& c) { return c.client->IsConnected(); };
    ServeAll(shares, connected, Clock::now() + std::chrono::seconds(30));
    if (!all(connected)) return fail("clients could not connect");
    for (auto& c : clients) {
        if (c->creator()) {
            RoomOptions o;
            o.maxPlayers = perRoom;
            c->client->CreateRoom(c->RoomName(), o);
        }
    }
    ServeAll(shares, [](LoadClient& c) { return !c.creator() || c.joined || !c.failure.empty(); },
             Clock::now() + std::chrono::seconds(30));
    for (auto& c : clients) {
        if (!c->creator()) c->client->JoinRoom(c->RoomName());
    }
    Until full = [&](LoadClient& c) {
        return c.joined && c.client->currentRoom() && c.client->currentRoom()->playerCount() == perRoom;
    };
    ServeAll(shares, [&](LoadClient& c) { return full(c) || !c.failure.empty(); }, Clock::now() + std::chrono::seconds(30));
    if (!all(full)) return fail("clients could not join");

    for (auto& c : clients) {
        c->othersInRoom = perRoom - 1;
        c->WatchOthers();
        c->Start(rate);
    }
    auto start = Clock::now();
    ServeAll(shares, nullptr, start + std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    for (auto& c : clients) c->Stop();
    // Drain: reliable messages still in flight arrive or count as lost.
    ServeAll(shares, nullptr, Clock::now() + std::chrono::seconds(2));

    Figures total;
    for (auto& c : clients) {
        total.sent += c->figures.sent;
        total.expected += c->figures.expected;
        total.received += c->figures.received;
        total.reliableExpected += c->figures.reliableExpected;
        total.reliableReceived += c->figures.reliableReceived;
        total.duplicates += c->figures.duplicates;
        total.latencyUs.insert(total.latencyUs.end(), c->figures.latencyUs.begin(), c->figures.latencyUs.end());
    }
    std::sort(total.latencyUs.begin(), total.latencyUs.end());
    auto pct = [&](double p) {
        if (total.latencyUs.empty()) return 0.0;
        auto i = static_cast<std::size_t>(p * static_cast<double>(total.latencyUs.size() - 1));
        return static_cast<double>(total.latencyUs[i]) / 1000.0;
    };
    std::uint64_t reliableLost = total.reliableExpected - std::min(total.reliableExpected, total.reliableReceived);
    if (json) {
        std::printf(
            "{\"clients\": %zu, \"sent\": %llu, \"expected\": %llu, \"received\": %llu, \"reliableLost\": %llu, "
            "\"duplicates\": %llu, \"latencyMs\": {\"p50\": %.3f, \"p99\": %.3f, \"max\": %.3f}}\n",
            clients.size(), static_cast<unsigned long long>(total.sent), static_cast<unsigned long long>(total.expected),
            static_cast<unsigned long long>(total.received), static_cast<unsigned long long>(reliableLost),
            static_cast<unsigned long long>(total.duplicates), pct(0.5), pct(0.99), pct(1.0));
    } else {
        std::printf("clients %zu sent %llu expected %llu received %llu reliableLost %llu duplicates %llu p50 %.3f ms p99 %.3f ms max %.3f ms\n",
                    clients.size(), static_cast<unsigned long long>(total.sent),
                    static_cast<unsigned long long>(total.expected), static_cast<unsigned long long>(total.received),
                    static_cast<unsigned long long>(reliableLost), static_cast<unsigned long long>(total.duplicates),
                    pct(0.5), pct(0.99), pct(1.0));
    }
    std::fflush(stdout);
    for (auto& c : clients) c->client->Disconnect();
    ServeAll(shares, nullptr, Clock::now() + std::chrono::milliseconds(200));
    return reliableLost == 0 ? 0 : 1;
}
