// Offline play through the in-process relay: every operation that once had a path of its
// own in the client, checked against what a game sees (callbacks, room, master, actor).
#include "platform/base/Log.h"
#include "platform/net/RealtimeClient.h"
#include "platform/relaycore/LoopbackRelay.h"
#include "support/RealtimeRecorder.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrel::test {
namespace {

// The client's own transport: counts what reaches it, which offline must be nothing.
struct Traffic {
    int connects = 0, sends = 0, services = 0;
    int total() const { return connects + sends + services; }
};
// Answers true to Connect and Send so that a client using it would carry on and be counted. It
// borrows the counters, which therefore have to outlive the client that owns this transport.
class CountingTransport : public IClientTransport {
public:
    explicit CountingTransport(Traffic& traffic) : traffic_(traffic) {}
    bool Connect(const std::string&, std::uint16_t) override { return ++traffic_.connects, true; }
    void Disconnect() override {}
    bool Send(std::span<const std::uint8_t>, bool) override { return ++traffic_.sends, true; }
    // The handler is never called, so no message ever reaches a client through this transport.
    void Service(const Handler&, int) override { ++traffic_.services; }

private:
    Traffic& traffic_;
};

// A client whose own transport counts into `traffic`, with the in-process offline relay.
std::unique_ptr<RealtimeClient> NewClient(Traffic& traffic) {
    auto client = std::make_unique<RealtimeClient>(std::make_unique<CountingTransport>(traffic));
    // Going offline depends on this being set: a client without it refuses SetOfflineMode(true),
    // as the last test checks.
    client->SetOfflineRelay(&relay::LoopbackRelay::OfflineTransport);
    return client;
}

// Keeps the arguments in order of arrival, so a test sees both which calls came through and in
// what order.
struct Character {
    std::vector<std::int16_t> damage;
    void ReceivedDamageRPC(std::int16_t d) { damage.push_back(d); }
};

class OfflineMode : public ::testing::Test {
protected:
    // The reference is bound to what clientPtr holds, so clientPtr must be declared before it, and
    // traffic before both. Members are initialised in order of declaration, not in the order
    // written here.
    OfflineMode() : clientPtr(NewClient(traffic)), client(*clientPtr) {
        client.AddListener(&rec);
        client.rpcs().Register("ReceivedDamageRPC", &Character::ReceivedDamageRPC);
    }
    // Runs after each test of the fixture and covers the extra clients too, since they are built
    // on the same counters. A test that goes online on purpose has to reset them before it ends.
    void TearDown() override {
        EXPECT_EQ(traffic.total(), 0) << "offline play used the client's own transport";
    }
    // Offline, connected and in a room made by CreateRoom.
    void Enter(const std::string& room = "solo") {
        // Each request is only answered by a Service call, so a Service stands between asking and
        // checking. The ASSERT macros return without a value, which is why this function has to
        // stay void.
        ASSERT_TRUE(client.SetOfflineMode(true));
        client.Service(now);
        ASSERT_TRUE(client.IsConnected());
        ASSERT_TRUE(client.CreateRoom(room, {}));
        client.Service(now);
        ASSERT_TRUE(client.InRoom());
        // Drops the entries from connecting and joining, so a test's log starts with what it does
        // itself.
        rec.log.clear();
    }
    void Frame() { client.Service(now += 20); }

    Traffic traffic;
    std::unique_ptr<RealtimeClient> clientPtr;
    RealtimeClient& client;
    Recorder rec;
    std::int64_t now = 1000;
};

TEST_F(OfflineMode, EachOperationIsAnsweredAtTheNextServiceAsByARelayOfOne) {
    struct Case {
        const char* name;
        // Returns whether the client accepted the request. Operations whose result is not used
        // here return true themselves.
        std::function<bool(RealtimeClient&)> act;
        std::vector<std::string> seen;  // the listener's log after the next Service
        std::function<void(const RealtimeClient&)> check;
    };
    const Case cases[] = {
        {"room properties",
         [](RealtimeClient& c) {
             return c.SetRoomProperties({{"C0", Value(std::int32_t{1})}});
         },
         {"roomProps"},
         [](const RealtimeClient& c) {
             EXPECT_EQ(c.currentRoom()->customProperties.at("C0"), Value(std::int32_t{1}));
         }},
        {"close the room",
         [](RealtimeClient& c) { return c.SetRoomOpen(false); },
         {"roomProps"},
         [](const RealtimeClient& c) { EXPECT_FALSE(c.currentRoom()->isOpen); }},
        {"hide the room",
         [](RealtimeClient& c) { return c.SetRoomVisible(false); },
         {"roomProps"},
         [](const RealtimeClient& c) { EXPECT_FALSE(c.currentRoom()->isVisible); }},
        {"player properties",
         [](RealtimeClient& c) {
             c.SetLocalPlayerProperties({{"HeroLevel", Value(std::uint8_t{4})}});
             return true;
         },
         {"playerProps 1"},
         [](const RealtimeClient& c) {
             EXPECT_EQ(c.currentRoom()->GetPlayer(1)->customProperties.at("HeroLevel"),
                       Value(std::uint8_t{4}));
         }},
        {"leave the room",
         [](RealtimeClient& c) { return c.LeaveRoom(); },
         {"left"},
         [](const RealtimeClient& c) {
             EXPECT_FALSE(c.InRoom());
             // Leaving a room goes back to being connected, not to being disconnected.
             EXPECT_TRUE(c.IsConnected());
         }},
        {"disconnect",
         [](RealtimeClient& c) {
             c.Disconnect();
             return true;
         },
         {"disconnected"},
         [](const RealtimeClient& c) {
             EXPECT_EQ(c.state(), ClientState::Disconnected);
             EXPECT_EQ(c.disconnectReason(), "disconnected");
             // Disconnecting does not end offline mode; that takes a separate
             // SetOfflineMode(false).
             EXPECT_TRUE(c.offlineMode());
         }},
    };
    for (const auto& tc : cases) {
        // A fresh client for each case, since leaving and disconnecting would spoil the state for
        // the next one. `client` and `rec` here hide the fixture's members of the same name.
        auto owned = NewClient(traffic);
        RealtimeClient& client = *owned;
        Recorder rec;
        client.AddListener(&rec);
        ASSERT_TRUE(client.SetOfflineMode(true));
        // Both calls use time 0: an answer needs another Service, not time passing.
        client.Service(0);
        ASSERT_TRUE(client.CreateRoom("solo", {}));
        client.Service(0);
        ASSERT_TRUE(client.InRoom()) << tc.name;
        rec.log.clear();
        EXPECT_TRUE(tc.act(client)) << tc.name;
        EXPECT_TRUE(rec.log.empty()) << tc.name << ": callbacks wait for Service";
        client.Service(20);
        // Compares the whole log, so an extra callback fails the case just as a missing one does.
        EXPECT_EQ(rec.log, tc.seen) << tc.name;
        tc.check(client);
    }
}

TEST_F(OfflineMode, EveryWayIntoARoomMakesOneWithThisClientAloneAndMaster) {
    struct Case {
        const char* name;
        std::function<bool(RealtimeClient&)> join;
        std::string room;
        int maxPlayers;
        std::vector<std::string> seen;
    };
    RoomOptions four;
    four.maxPlayers = 4;
    // Shows what is filled in when little is given. An empty name and a random join both end in
    // "offline room", and without a player limit the room gets 255. A random join makes its room
    // even though no room matches the filter, and takes over the limit of 15. "created" is
    // reported by CreateRoom alone; both joins report just "joined".
    const Case cases[] = {
        {"create",
         [&](RealtimeClient& c) { return c.CreateRoom("solo", four); },
         "solo",
         4,
         {"created", "joined"}},
        {"create unnamed",
         [](RealtimeClient& c) { return c.CreateRoom("", {}); },
         "offline room",
         255,
         {"created", "joined"}},
        {"join by name",
         [](RealtimeClient& c) { return c.JoinRoom("tutorial"); },
         "tutorial",
         255,
         {"joined"}},
        {"join at random",
         [](RealtimeClient& c) { return c.JoinRandomRoom("C0 = 1", 15); },
         "offline room",
         15,
         {"joined"}},
    };
    for (const auto& tc : cases) {
        auto owned = NewClient(traffic);
        RealtimeClient& client = *owned;
        Recorder rec;
        client.AddListener(&rec);
        // Set before there is any connection or room, to show that the properties are kept and
        // reach the player entry once the room exists.
        client.SetLocalPlayerProperties({{"HeroType", Value(std::uint8_t{2})}});
        ASSERT_TRUE(client.SetOfflineMode(true)) << tc.name;
        EXPECT_EQ(client.state(), ClientState::Connecting) << tc.name;
        client.Service(0);
        ASSERT_EQ(client.state(), ClientState::ConnectedToMaster) << tc.name;
        ASSERT_TRUE(tc.join(client)) << tc.name;
        client.Service(0);
        ASSERT_TRUE(client.InRoom()) << tc.name;
        EXPECT_EQ(client.currentRoom()->name, tc.room) << tc.name;
        EXPECT_EQ(client.currentRoom()->maxPlayers, tc.maxPlayers) << tc.name;
        EXPECT_EQ(client.currentRoom()->playerCount(), 1) << tc.name;
        EXPECT_TRUE(client.isMasterClient()) << tc.name;
        EXPECT_EQ(client.localActorNumber(), 1) << tc.name;
        EXPECT_EQ(client.currentRoom()->GetPlayer(1)->customProperties.at("HeroType"), Value(std::uint8_t{2}))
            << tc.name;
        // The first id of an actor is its number times 1000 plus 1: 1001 for actor 1, 2001 for
        // actor 2.
        EXPECT_EQ(client.AllocateViewId(), 1001) << tc.name;
        EXPECT_EQ(client.AllocateViewId(2), 2001) << tc.name;  // the master also numbers others' views
        // The log is not cleared after connecting here, so "connected" comes before the entries of
        // each case.
        std::vector<std::string> seen{"connected"};
        seen.insert(seen.end(), tc.seen.begin(), tc.seen.end());
        EXPECT_EQ(rec.log, seen) << tc.name;
        EXPECT_EQ(client.ServerTimestamp(0), 0) << tc.name << ": offline the relay's clock is the game's";
    }
}

TEST_F(OfflineMode, EventsAndRemoteCallsComeBackOnlyWhenTheyNameThisClient) {
    Enter();
    Character hero;
    client.AddRpcTarget(1001, &hero);
    // This client is actor 1, alone and master. All and MasterClient include it, so 100 and 102
    // return; Others is nobody, so 101 does not. A list of actors decides in place of the group:
    // 103 names the absent actor 2 and is dropped, while 104 names actor 1 and arrives despite
    // Others.
    client.RaiseEvent(100, Value(std::uint8_t{1}), {ReceiverGroup::All, {}});
    client.RaiseEvent(101, Value(std::uint8_t{2}), {ReceiverGroup::Others, {}});
    client.RaiseEvent(102, Value(std::uint8_t{3}), {ReceiverGroup::MasterClient, {}});
    client.RaiseEvent(103, Value(std::uint8_t{4}), {ReceiverGroup::Others, {2}});
    client.RaiseEvent(104, Value(std::uint8_t{5}), {ReceiverGroup::Others, {1}});
    // The same rule for remote calls: 5 goes to nobody, 9 and 7 come back in the order they were
    // called. They do not show up among the recorded events, so the codes below are those of
    // RaiseEvent alone.
    client.Rpc(1001, "ReceivedDamageRPC", ReceiverGroup::Others, std::int16_t{5});
    client.Rpc(1001, "ReceivedDamageRPC", ReceiverGroup::MasterClient, std::int16_t{9});
    client.Rpc(1001, "ReceivedDamageRPC", ReceiverGroup::All, std::int16_t{7});
    EXPECT_TRUE(rec.events.empty());
    EXPECT_TRUE(hero.damage.empty());
    Frame();
    std::vector<int> codes;
    for (const auto& e : rec.events) {
        codes.push_back(e.code);
        EXPECT_EQ(e.sender, 1);
    }
    EXPECT_EQ(codes, (std::vector<int>{100, 102, 104}));
    EXPECT_EQ(rec.events[0].content, Value(std::uint8_t{1}));
    EXPECT_EQ(hero.damage, (std::vector<std::int16_t>{9, 7}));
}

// A call made from inside a callback is answered at the following Service, never in the
// same one: what a frame delivers is fixed when the frame's Service starts.
TEST_F(OfflineMode, WhatACallbackSendsArrivesAtTheNextService) {
    Enter();
    struct Echo : IRealtimeListener {
        RealtimeClient* client = nullptr;
        std::vector<int> seen;
        void OnEvent(const EventData& e) override {
            seen.push_back(e.code);
            // Each event raises the next code until 103, so 100 sets off a chain of four events
            // that ends by itself.
            if (e.code < 103) client->RaiseEvent(e.code + 1, Value(), {ReceiverGroup::All, {}});
        }
    } echo;
    echo.client = &client;
    client.AddListener(&echo);
    client.RaiseEvent(100, Value(), {ReceiverGroup::All, {}});
    for (int frame = 1; frame <= 4; ++frame) {
        Frame();
        // One more event for each frame. If a callback's event were delivered within the same
        // Service, the first frame would already show all four.
        EXPECT_EQ(echo.seen.size(), static_cast<std::size_t>(frame));
    }
    EXPECT_EQ(echo.seen, (std::vector<int>{100, 101, 102, 103}));
    // echo lives on this test's stack while the client belongs to the fixture, so it has to be
    // taken off before it goes out of scope.
    client.RemoveListener(&echo);
}

TEST_F(OfflineMode, AloneInTheRoomNoStreamIsWritten) {
    Enter();
    int writes = 0;
    client.SetObserved(
        1001, [&](NetworkStream& s) { s.SendNext(++writes); }, nullptr);
    // 100 frames of 20 ms are 2 s, time for about 20 updates at 10 a second if anyone else were
    // there to receive them.
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_EQ(writes, 0);
}

TEST_F(OfflineMode, CanOnlyBeSwitchedWhileDisconnectedAndGivesTheOwnTransportBack) {
    Enter();
    LogCapture capture;
    // Still in a room here, so the switch is refused, the reason is logged and the mode stays as
    // it was.
    EXPECT_FALSE(client.SetOfflineMode(false));
    EXPECT_TRUE(capture.Contains("only change while disconnected"));
    EXPECT_TRUE(client.offlineMode());
    EXPECT_FALSE(client.Connect("127.0.0.1", 5055, now)) << "no connecting while offline";
    client.Disconnect();
    // The disconnect takes effect in this Service; only then can the mode be changed.
    Frame();
    EXPECT_EQ(traffic.total(), 0);
    EXPECT_TRUE(client.SetOfflineMode(false));
    EXPECT_FALSE(client.offlineMode());
    EXPECT_TRUE(client.Connect("127.0.0.1", 5055, now));
    EXPECT_EQ(traffic.connects, 1) << "online again through the client's own transport";
    // The connect above was counted on purpose, and TearDown expects a total of zero.
    traffic = {};
}

// Stands outside the fixture because the fixture's client is given an offline relay. The refusal
// leaves the client's state untouched.
TEST(OfflineModeRelay, AClientWithoutAnOfflineRelayCannotGoOffline) {
    RealtimeClient client;
    LogCapture capture;
    EXPECT_FALSE(client.SetOfflineMode(true));
    EXPECT_TRUE(capture.Contains("no offline relay"));
    EXPECT_EQ(client.state(), ClientState::Disconnected);
}

}  // namespace
}  // namespace kestrel::test
