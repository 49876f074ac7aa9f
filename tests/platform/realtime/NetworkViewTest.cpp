/*
 * Checks that a NetworkView carries named calls and streamed state to the right copies of an
 * object. The first two tests run one world: in an offline room calls go through the client and
 * arrive on a later step, while a view with id 0 runs them on the spot. The TwoWorlds fixture
 * joins two worlds in one relay room, where objects sharing a view id act as copies of each other.
 * Game time and the relay advance only when the test steps them, so each network effect is awaited
 * by polling.
 */
#include "platform/core/World.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/realtime/NetworkView.h"
#include "platform/realtime/RealtimeSystem.h"
#include "server/relay/EnetRelayServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace kestrel::test {
namespace {

// The owner's copy writes `state`; the other copies read it into `streamed`. Keeping them apart
// shows whether a value really crossed the stream.
class Hero : public Component {
public:
    std::vector<std::int16_t> damage;
    float streamed = 0;
    float state = 0;
    void TakeDamageRPC(std::int16_t d) { damage.push_back(d); }
};

// The call target and stream callbacks are set before the id, so the view is complete once it can
// be addressed. The callbacks hold a reference to the hero, which must outlive their use.
Hero& MakeHero(World& world, int viewId) {
    GameObject& go = world.CreateObject("hero");
    auto& view = go.AddComponent<NetworkView>();
    auto& hero = go.AddComponent<Hero>();
    view.AddRpcTarget(&hero);
    view.SetObserved([&hero](NetworkStream& s) { s.SendNext(hero.state); },
                     [&hero](NetworkStream& s) { s.ReceiveNext(hero.streamed); });
    view.SetViewId(viewId);
    return hero;
}

// Registration is per client, so each world needs its own before its views use the name.
void RegisterCalls(RealtimeClient& client) {
    client.rpcs().Register("TakeDamageRPC", &Hero::TakeDamageRPC);
}

TEST(NetworkView, OfflineCallsToAllRunOnTheNextFrameAndOthersRunNowhere) {
    World world;
    RealtimeClient& client = RealtimeSystem::Of(world).client();
    RegisterCalls(client);
    ASSERT_TRUE(client.SetOfflineMode(true));
    world.Step(0.02f);
    ASSERT_TRUE(client.CreateRoom("solo", {}));
    world.Step(0.02f);
    ASSERT_TRUE(client.InRoom());

    Hero& hero = MakeHero(world, client.AllocateViewId());
    auto& view = *hero.gameObject().GetComponent<NetworkView>();
    EXPECT_TRUE(view.isMine());
    EXPECT_EQ(view.ownerActorNr(), 1);
    EXPECT_TRUE(view.RPC("TakeDamageRPC", ReceiverGroup::All, std::int16_t{30}));
    view.RPC("TakeDamageRPC", ReceiverGroup::Others, std::int16_t{40});
    // Even offline, a call to all is queued rather than run inside RPC().
    EXPECT_TRUE(hero.damage.empty());
    world.Step(0.02f);
    // The single 30 also proves that the 40 sent to others was dropped.
    EXPECT_EQ(hero.damage, std::vector<std::int16_t>{30});

    // Read now, because the view is destroyed with its object below.
    int id = view.viewId();
    world.Destroy(hero.gameObject());
    world.Step(0.02f);
    EXPECT_FALSE(client.HasView(id));
}

TEST(NetworkView, LocalOnlyObjectRunsItsOwnCallsToAll) {
    World world;
    RegisterCalls(RealtimeSystem::Of(world).client());
    Hero& hero = MakeHero(world, 0);
    auto& view = *hero.gameObject().GetComponent<NetworkView>();
    EXPECT_TRUE(view.isMine());
    EXPECT_TRUE(view.RPC("TakeDamageRPC", ReceiverGroup::All, std::int16_t{5}));
    EXPECT_FALSE(view.RPC("TakeDamageRPC", ReceiverGroup::Others, std::int16_t{6}));
    // No step was needed: with id 0 the call ran inside RPC().
    EXPECT_EQ(hero.damage, std::vector<std::int16_t>{5});
}

// Two worlds, each a client of a real relay on loopback, stepped by the test.
class TwoWorlds : public ::testing::Test {
protected:
    void SetUp() override {
        relay::EnetRelayServer::Options o;
        // Port 0 lets the system choose a free port, which server.port() then reports to the
        // clients.
        o.port = 0;
        std::string error;
        ASSERT_TRUE(server.Start(o, error)) << error;
        for (World* w : {&a, &b}) {
            auto& system = w->AddSystem<RealtimeSystem>(
                std::make_unique<RealtimeClient>(std::make_unique<EnetClientTransport>(2000)));
            RegisterCalls(system.client());
            ASSERT_TRUE(system.client().Connect("127.0.0.1", server.port(), system.NowMs()));
        }
        ASSERT_TRUE(Until([&] { return Client(a).IsConnected() && Client(b).IsConnected(); }));
        // a enters first and becomes actor 1, b actor 2; the hand-over test relies on these
        // numbers.
        ASSERT_TRUE(Client(a).CreateRoom("r", {}));
        ASSERT_TRUE(Until([&] { return Client(a).InRoom(); }));
        ASSERT_TRUE(Client(b).JoinRoom("r"));
        ASSERT_TRUE(Until([&] { return Client(b).InRoom() && Client(a).currentRoom()->playerCount() == 2; }));
    }
    static RealtimeClient& Client(World& w) { return w.GetSystem<RealtimeSystem>()->client(); }
    // Steps both worlds 20 ms of game time per round, servicing the relay, until done.
    bool Until(const std::function<bool()>& done, int deadlineMs = 5000) {
        // The deadline is in real time, since the relay and sockets run on it, while each round
        // adds 20 ms of game time.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
        while (std::chrono::steady_clock::now() < deadline) {
            server.Poll(1);
            a.Step(0.02f);
            b.Step(0.02f);
            if (done()) return true;
        }
        return done();
    }
    // Exactly n rounds of both worlds.
    void Rounds(int n) {
        for (int i = 0; i < n; ++i) {
            server.Poll(1);
            a.Step(0.02f);
            b.Step(0.02f);
        }
    }
    // Declared before the worlds, so it is destroyed after them and outlives their clients.
    relay::EnetRelayServer server;
    World a, b;
};

TEST_F(TwoWorlds, CallsAndStreamsReachTheOtherCopy) {
    // The id comes from a's range, so the view is a's own in both worlds.
    int id = Client(a).AllocateViewId();
    Hero& mine = MakeHero(a, id);
    Hero& copy = MakeHero(b, id);
    EXPECT_TRUE(mine.gameObject().GetComponent<NetworkView>()->isMine());
    EXPECT_FALSE(copy.gameObject().GetComponent<NetworkView>()->isMine());

    mine.gameObject().GetComponent<NetworkView>()->RPC("TakeDamageRPC", ReceiverGroup::Others,
                                                       std::int16_t{12});
    ASSERT_TRUE(Until([&] { return !copy.damage.empty(); }));
    EXPECT_EQ(copy.damage, std::vector<std::int16_t>{12});
    EXPECT_TRUE(mine.damage.empty());

    mine.state = 7.5f;
    ASSERT_TRUE(Until([&] { return copy.streamed == 7.5f; }));
}

TEST_F(TwoWorlds, AHandedOverViewTakesItsStateOnlyFromItsCurrentOwner) {
    int id = Client(a).AllocateViewId();
    Hero& first = MakeHero(a, id);
    Hero& second = MakeHero(b, id);
    NetworkView& firstView = *first.gameObject().GetComponent<NetworkView>();
    NetworkView& secondView = *second.gameObject().GetComponent<NetworkView>();
    first.state = 7.5f;
    ASSERT_TRUE(Until([&] { return second.streamed == 7.5f; }));

    // b's member hands the view to an actor that is not in the room: a's updates no longer count.
    ASSERT_TRUE(secondView.TransferOwnership(9));
    EXPECT_EQ(secondView.ownerActorNr(), 9);
    EXPECT_EQ(RealtimeClient::OwnerOf(id), 1) << "the id's range does not change";
    first.state = 3.0f;
    // An unchanged value proves nothing if no traffic came, so the test first waits for three more
    // messages to reach b.
    const auto received = Client(b).messagesReceived();
    // The relay passes updates on at its room's send tick, on its own clock.
    EXPECT_TRUE(Until([&] { return Client(b).messagesReceived() >= received + 3; }))
        << "a's updates kept coming";
    EXPECT_EQ(second.streamed, 7.5f);

    // Both hand it to b's actor: b writes, a reads.
    ASSERT_TRUE(secondView.TransferOwnership(2));
    // A hand-over changes only the caller's own record, so a must be told separately.
    ASSERT_TRUE(firstView.TransferOwnership(2));
    EXPECT_TRUE(secondView.isMine());
    EXPECT_FALSE(firstView.isMine());
    second.state = 4.0f;
    ASSERT_TRUE(Until([&] { return first.streamed == 4.0f; }));
    // Still the 7.5 from before the first hand-over: neither a's 3.0 nor b's own 4.0 was read
    // here.
    EXPECT_EQ(second.streamed, 7.5f) << "the owner reads no updates of its own view";

    // A new room forgets every hand-over.
    ASSERT_TRUE(Client(b).LeaveRoom());
    ASSERT_TRUE(Until([&] { return Client(b).state() == ClientState::ConnectedToMaster; }));
    // With the hand-over forgotten, the owner is again the actor whose range holds the id.
    EXPECT_EQ(Client(b).OwnerOfView(id), 1);
    EXPECT_FALSE(secondView.TransferOwnership(2)) << "no room";
}

}  // namespace
}  // namespace kestrel::test
