#pragma once
// Several game clients in one test: N Worlds, each with a RealtimeSystem whose client talks
// to one relay in this process. By default the relay's core sits behind loopback transports
// (no sockets; NetworkConditions, if set, delay, drop and duplicate in game time); with
// Network::Udp it is the real ENet server on an ephemeral loopback port. Shared by the
// character and battle tests (and anyone who needs clients in one room); link kestrel_relay
// and kestrel_platform_realtime.
//
//   RelayWorlds net;
//   ASSERT_TRUE(net.Start(2, [](RealtimeClient& c) { NetCustomTypes::RegisterAll(c.types()); }));
//   ASSERT_TRUE(net.JoinRoom("battle"));          // world 0 creates (master), the others join
//   ...
//   ASSERT_TRUE(net.Until([&] { return copy.health == 100; }));
//
// Until() steps every world by one fixed frame (0.02 s of game time by default) per round
// and polls the relay, so the engine clocks are driven by the test; the wall-clock deadline
// only bounds a test that would otherwise hang. Frames(n) steps exactly n rounds. Over the
// loopback the same steps give the same deliveries every run.
// A world added later (AddWorld) is a late joiner: connect it and join with JoinWorld(i).
#include "platform/core/World.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/NetworkConditions.h"
#include "platform/net/RealtimeClient.h"
#include "platform/realtime/RealtimeSystem.h"
#include "platform/relaycore/LoopbackRelay.h"
#include "server/relay/EnetRelayServer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::test {

class RelayWorlds {
public:
    using ClientSetup = std::function<void(RealtimeClient&)>;
    enum class Network { Loopback, Udp };

    explicit RelayWorlds(Network network = Network::Loopback, float frameSeconds = 0.02f)
        : network_(network), frameSeconds_(frameSeconds) {}
    ~RelayWorlds() {
        // Clients first, so their goodbyes never reach a relay that is already gone.
        for (auto& w : worlds_) {
            if (auto* system = w->GetSystem<RealtimeSystem>()) system->client().Disconnect();
        }
        worlds_.clear();
    }
    RelayWorlds(const RelayWorlds&) = delete;
    RelayWorlds& operator=(const RelayWorlds&) = delete;

    // Starts the relay and `count` connected clients; `setup` runs on each client before it
    // connects (register remote calls and value types there). False with `error` set on failure.
    bool Start(int count, ClientSetup setup = {}, relay::RelayConfig config = {}, std::string* error = nullptr) {
        setup_ = std::move(setup);
        if (network_ == Network::Loopback) {
            loopback_ = relay::LoopbackRelay::Create(config);
        } else {
            relay::EnetRelayServer::Options options;
            options.port = 0;
            options.config = config;
            std::string message;
            if (!server_.Start(options, message)) return Fail(error, "relay did not start: " + message);
        }
        for (int i = 0; i < count; ++i) {
            AddWorld();
            if (!ConnectWorld(i)) return Fail(error, "client " + std::to_string(i) + " did not connect");
        }
        return true;
    }

    // A new world with a client that is not connected yet; returns its index.
    int AddWorld() {
        worlds_.push_back(std::make_unique<World>());
        World& w = *worlds_.back();
        std::unique_ptr<IClientTransport> transport;
        if (network_ == Network::Loopback) {
            auto link = loopback_->NewTransport(conditions_);
            links_.push_back(link.get());
            transport = std::move(link);
        } else {
            links_.push_back(nullptr);
            transport = std::make_unique<EnetClientTransport>(2000);
        }
        auto& system = w.AddSystem<RealtimeSystem>(std::make_unique<RealtimeClient>(std::move(transport)));
        if (setup_) setup_(system.client());
        return count() - 1;
    }
    bool ConnectWorld(int i) {
        RealtimeSystem& system = *worlds_[i]->GetSystem<RealtimeSystem>();
        const std::uint16_t port = network_ == Network::Udp ? server_.port() : 0;
        if (!system.client().Connect("127.0.0.1", port, system.NowMs())) return false;
        return Until([&] { return client(i).IsConnected(); });
    }

    // World 0 creates the room (and is its master); every other world joins, in order.
    bool JoinRoom(const std::string& name, const RoomOptions& options = {}) {
        roomName_ = name;
        if (!client(0).CreateRoom(name, options)) return false;
        if (!Until([&] { return client(0).InRoom(); })) return false;
        for (int i = 1; i < count(); ++i) {
            if (!JoinWorld(i)) return false;
        }
        return true;
    }
    // World i joins the room made by JoinRoom and waits until the master sees it.
    bool JoinWorld(int i) {
        if (!client(i).JoinRoom(roomName_)) return false;
        const Room* masterRoom = client(0).currentRoom();
        int expected = masterRoom ? masterRoom->playerCount() + 1 : 0;
        return Until([&] {
            const Room* room = client(0).currentRoom();
            return client(i).InRoom() && room && room->playerCount() >= expected;
        });
    }

    // Steps all worlds one frame per round, polling the relay, until `done` holds or the
    // wall-clock deadline passes; returns `done()` at the end.
    bool Until(const std::function<bool()>& done, int deadlineMs = 5000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
        while (std::chrono::steady_clock::now() < deadline) {
            Round();
            if (done()) return true;
        }
        return done();
    }
    // Exactly `n` rounds (game time advances by n frames in every world).
    void Frames(int n) {
        for (int k = 0; k < n; ++k) Round();
    }
    void Round() {
        if (network_ == Network::Udp) server_.Poll(1);
        for (auto& w : worlds_) w->Step(frameSeconds_);
    }

    // Loopback only: the conditions of the links made from now on (both ways).
    void SetConditions(const NetworkConditions& conditions) { conditions_ = conditions; }
    // Loopback only: world i's end of its link (to cut it or change its conditions).
    relay::LoopbackTransport& link(int i) { return *links_[i]; }
    relay::LoopbackRelay& loopback() { return *loopback_; }

    int count() const { return static_cast<int>(worlds_.size()); }
    World& world(int i) { return *worlds_[i]; }
    RealtimeClient& client(int i) { return worlds_[i]->GetSystem<RealtimeSystem>()->client(); }
    RealtimeSystem& system(int i) { return *worlds_[i]->GetSystem<RealtimeSystem>(); }
    // Udp only.
    relay::EnetRelayServer& server() { return server_; }
    float frameSeconds() const { return frameSeconds_; }

private:
    static bool Fail(std::string* error, const std::string& message) {
        if (error) *error = message;
        return false;
    }

    Network network_;
    float frameSeconds_;
    ClientSetup setup_;
    std::string roomName_;
    NetworkConditions conditions_;
    relay::EnetRelayServer server_;
    std::shared_ptr<relay::LoopbackRelay> loopback_;
    std::vector<relay::LoopbackTransport*> links_;  // owned by the worlds' clients; null over UDP
    std::vector<std::unique_ptr<World>> worlds_;    // after the relays: destroyed first
};

}  // namespace kestrel::test
