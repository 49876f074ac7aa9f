// A relay of several ENet hosts in one process: clients given the first host's address are
// spread over the hosts, and a room's members on different hosts hear each other.
#include "platform/net/EnetClientTransport.h"
#include "platform/net/RealtimeClient.h"
#include "server/relay/EnetRelayServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>

namespace kestrel::test {
namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

class Listener : public IRealtimeListener {
public:
    int connected = 0;
    std::string failure;
    std::vector<std::pair<int, std::int32_t>> events;  // sender, value
    void OnConnectedToMaster() override { ++connected; }
    void OnDisconnected(const std::string& reason) override { failure = reason; }
    void OnJoinRoomFailed(ErrorCode, const std::string& m) override { failure = m; }
    void OnCreateRoomFailed(ErrorCode, const std::string& m) override { failure = m; }
    void OnEvent(const EventData& e) override {
        std::int32_t v = 0;
        if (FromValue(e.content, v)) events.emplace_back(e.sender, v);
    }
};

struct Client {
    std::unique_ptr<RealtimeClient> realtime;
    Listener listener;
};

struct HostsCase {
    const char* name;
    std::size_t maxPeers, hostPeers, slack;
    int clients;
    std::vector<std::size_t> loads;  // peers on each host once all are in
};

class RelayHostsTest : public ::testing::TestWithParam<HostsCase> {
protected:
    void Start(const HostsCase& c) {
        relay::EnetRelayServer::Options o;
        o.host = "127.0.0.1";
        o.port = 0;
        o.maxPeers = c.maxPeers;
        o.hostPeers = c.hostPeers;
        o.balanceSlack = c.slack;
        std::string error;
        ASSERT_TRUE(server.Start(o, error)) << error;
    }
    Client& Connect() {
        auto c = std::make_unique<Client>();
        c->realtime = std::make_unique<RealtimeClient>(std::make_unique<EnetClientTransport>(2000));
        c->realtime->SetAppVersion("1.0");
        c->realtime->AddListener(&c->listener);
        EXPECT_TRUE(c->realtime->Connect("127.0.0.1", server.port(), NowMs()));
        clients.push_back(std::move(c));
        Client& added = *clients.back();
        EXPECT_TRUE(Until([&] { return added.realtime->IsConnected() || !added.listener.failure.empty(); }))
            << "client " << clients.size() << " did not connect";
        EXPECT_EQ(added.listener.failure, "");
        return added;
    }
    bool Until(const std::function<bool()>& done, int deadlineMs = 5000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
        while (Clock::now() < deadline) {
            server.Poll(1);
            for (auto& c : clients) c->realtime->Service(NowMs());
            if (done()) return true;
        }
        return done();
    }
    relay::EnetRelayServer server;
    std::vector<std::unique_ptr<Client>> clients;
};

TEST_P(RelayHostsTest, ClientsSpreadOverTheHostsAndShareOneRoom) {
    const HostsCase& c = GetParam();
    Start(c);
    ASSERT_FALSE(HasFatalFailure());
    const auto ports = server.ports();
    ASSERT_EQ(ports.size(), c.loads.size());
    ASSERT_EQ(std::set<std::uint16_t>(ports.begin(), ports.end()).size(), ports.size());
    for (int i = 0; i < c.clients; ++i) {
        Connect();
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(server.hostLoads(), c.loads);
    // Each client knows the endpoint it ended on; together they are the hosts' loads, and
    // every one that was moved was greeted once, by the host it stayed on.
    std::map<std::uint16_t, std::size_t> onPort;
    for (auto& cl : clients) {
        ++onPort[cl->realtime->relayPort()];
        EXPECT_EQ(cl->listener.connected, 1);
    }
    for (std::size_t k = 0; k < ports.size(); ++k) EXPECT_EQ(onPort[ports[k]], c.loads[k]) << "host " << k;
    EXPECT_EQ(server.stats().peersMoved, c.clients - c.loads[0]);
    EXPECT_EQ(server.stats().peers, static_cast<std::uint64_t>(c.clients));

    // One room across the hosts: the first member creates it, the others join by name.
    RoomOptions options;
    options.maxPlayers = c.clients;
    ASSERT_TRUE(clients[0]->realtime->CreateRoom("spread", options));
    ASSERT_TRUE(Until([&] { return clients[0]->realtime->InRoom(); }));
    for (std::size_t i = 1; i < clients.size(); ++i) ASSERT_TRUE(clients[i]->realtime->JoinRoom("spread"));
    ASSERT_TRUE(Until([&] {
        for (auto& cl : clients)
            if (!cl->realtime->InRoom() || cl->realtime->currentRoom()->playerCount() != c.clients)
                return false;
        return true;
    }));
    for (std::size_t i = 0; i < clients.size(); ++i)
        ASSERT_TRUE(clients[i]->realtime->RaiseEvent(7, Value(static_cast<std::int32_t>(100 + i)),
                                                     {ReceiverGroup::Others, {}}));
    const auto everyoneHeard = [&] {
        for (auto& cl : clients)
            if (cl->listener.events.size() < clients.size() - 1) return false;
        return true;
    };
    ASSERT_TRUE(Until(everyoneHeard));
    std::map<int, std::int32_t> valueOf;  // actor: the value it raised
    for (std::size_t i = 0; i < clients.size(); ++i)
        valueOf[clients[i]->realtime->localActorNumber()] = static_cast<std::int32_t>(100 + i);
    ASSERT_EQ(valueOf.size(), clients.size());
    for (std::size_t i = 0; i < clients.size(); ++i) {
        std::set<std::int32_t> heard;
        for (const auto& [sender, v] : clients[i]->listener.events) {
            EXPECT_EQ(v, valueOf[sender]) << "the sender's own value, actor " << sender;
            heard.insert(v);
        }
        EXPECT_EQ(heard.size(), clients.size() - 1) << "client " << i << " heard each other member once";
        EXPECT_EQ(heard.count(static_cast<std::int32_t>(100 + i)), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Balance, RelayHostsTest,
    ::testing::Values(
        // Evenly: a newcomer moves as soon as its host holds more than the least loaded one.
        HostsCase{"Even", 9, 3, 0, 7, {3, 2, 2}},
        // A large slack keeps clients on the first host until it is about to run out of slots.
        HostsCase{"UntilCrowded", 8, 4, 100, 6, {3, 3}},
        // Up to the limit per host, one host: nobody is moved.
        HostsCase{"OneHost", 5, 5, 0, 4, {4}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
