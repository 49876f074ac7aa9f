/*
 * Runs the relay core and real clients against each other in one process, joined by a loopback
 * transport. A test adds nodes, has a client make a request, pumps, and then looks at three
 * places: the client's own view of the room, the callbacks its recorder logged, and the relay's
 * counters. Requests are only accepted at the call; their outcome shows after the clients have
 * been serviced, so a check placed before the pump would see the old state. Time is a number the
 * tests pass in, which lets timeouts, send rates and clock estimates be stepped through. One test
 * skips the client and hands the relay raw bytes.
 */
#include "platform/base/Log.h"
#include "platform/net/Message.h"
#include "platform/net/RealtimeClient.h"
#include "platform/relaycore/LoopbackRelay.h"
#include "support/Framed.h"
#include "support/RealtimeRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace kestrel::test {
namespace {

// The client is given the address of `rec` as its listener, so a Node must stay where it was made;
// the fixture therefore keeps each one behind a unique_ptr. `link` owns nothing: the transport it
// points to belongs to the client.
struct Node {
    std::unique_ptr<RealtimeClient> client;
    Recorder rec;
    relay::LoopbackTransport* link = nullptr;
};

// A client on `relay` (not yet connected); `link` is its end of the loopback.
std::unique_ptr<RealtimeClient> NewClient(relay::LoopbackRelay& relay,
                                          relay::LoopbackTransport** link = nullptr) {
    auto transport = relay.NewTransport();
    // Taken before the move, because `transport` is null afterwards.
    if (link) *link = transport.get();
    return std::make_unique<RealtimeClient>(std::move(transport));
}

class RelayCoreTest : public ::testing::Test {
protected:
    // The config is fixed when the relay is created, so a test that needs other limits derives a
    // fixture which passes its own.
    explicit RelayCoreTest(relay::RelayConfig config = {}) : relayPtr(relay::LoopbackRelay::Create(config)) {}

    // Makes a node, connects it and pumps until the answer is in. The listener, version and
    // properties are set before Connect, so that the connect callback is recorded and the greeting
    // can carry the version. The node must be in `nodes` before Pump, which services only what is
    // in that list. The returned reference stays good when more nodes are added: the vector may
    // move its pointers, but not the nodes.
    Node& Add(const std::string& version = "1.0", Properties props = {}) {
        auto n = std::make_unique<Node>();
        n->client = NewClient(relay, &n->link);
        n->client->AddListener(&n->rec);
        n->client->SetAppVersion(version);
        n->client->SetLocalPlayerProperties(props);
        // True means only that the attempt has begun. A client refused for its version passes this
        // line too and is found disconnected after the pump.
        EXPECT_TRUE(n->client->Connect("local", 1, now));
        nodes.push_back(std::move(n));
        Pump();
        return *nodes.back();
    }
    // Services the nodes in turn, six rounds at one and the same instant. A message may be meant
    // for a node that has already had its turn in this round, so it needs a later one to show, and
    // connecting takes more than one exchange. `now` stands still here; a test that needs time to
    // pass raises it between pumps.
    void Pump() {
        for (int round = 0; round < 6; ++round) {
            for (auto& n : nodes) n->client->Service(now);
        }
    }
    // Add has already pumped, so the client is connected when it asks for the room. The checks are
    // EXPECT and not ASSERT because a failed ASSERT returns without a value, which a function
    // returning a reference can't do.
    Node& Creator(const std::string& room, RoomOptions options = {}) {
        Node& n = Add();
        EXPECT_TRUE(n.client->CreateRoom(room, options));
        Pump();
        EXPECT_TRUE(n.client->InRoom());
        return n;
    }
    // Actor numbers follow the order of these calls: after one Creator the first Joiner is actor
    // 2, the next actor 3. The tests below rely on that.
    Node& Joiner(const std::string& room) {
        Node& n = Add();
        EXPECT_TRUE(n.client->JoinRoom(room));
        Pump();
        EXPECT_TRUE(n.client->InRoom());
        return n;
    }

    std::shared_ptr<relay::LoopbackRelay> relayPtr;
    // Must stay below `relayPtr`, since members are initialised in the order they are declared. In
    // the tests `relay.` means this member while `relay::` still finds the namespace, because a
    // name in front of `::` is never looked up as a variable.
    relay::LoopbackRelay& relay = *relayPtr;
    std::int64_t now = 0;  // every client's clock
    // Declared after the relay, so the clients are destroyed before the fixture lets go of it.
    std::vector<std::unique_ptr<Node>> nodes;
};

TEST_F(RelayCoreTest, MembersMeetWithActorNumbersFromOneAndTheCreatorAsMaster) {
    RoomOptions o;
    o.maxPlayers = 4;
    Node& a = Creator("r1", o);
    Node& b = Joiner("r1");
    Node& c = Add();
    // No name and no filter: with \"r1\" as the only room, the random join has to land there,
    // which makes c actor 3.
    ASSERT_TRUE(c.client->JoinRandomRoom());
    Pump();

    EXPECT_EQ(a.client->localActorNumber(), 1);
    EXPECT_EQ(b.client->localActorNumber(), 2);
    EXPECT_EQ(c.client->localActorNumber(), 3);
    for (auto* n : {&a, &b, &c}) {
        ASSERT_NE(n->client->currentRoom(), nullptr);
        EXPECT_EQ(n->client->currentRoom()->name, "r1");
        EXPECT_EQ(n->client->currentRoom()->playerCount(), 3);
        EXPECT_EQ(n->client->currentRoom()->masterClientId, 1);
        EXPECT_EQ(n->client->currentRoom()->maxPlayers, 4);
    }
    EXPECT_TRUE(a.client->isMasterClient());
    EXPECT_FALSE(b.client->isMasterClient());
    // The order counts: the creator hears \"created\" before \"joined\", then one \"enter\" for
    // each later member. b gets no \"enter\" for a, who was there before it, nor for itself.
    EXPECT_EQ(a.rec.log, (std::vector<std::string>{"connected", "created", "joined", "enter 2", "enter 3"}));
    EXPECT_EQ(b.rec.log, (std::vector<std::string>{"connected", "joined", "enter 3"}));
}

TEST_F(RelayCoreTest, EventsReachExactlyTheirReceiversWithTheSenderActor) {
    Node& a = Creator("r");
    Node& b = Joiner("r");
    Node& c = Joiner("r");
    // `receivers` holds actor numbers. b, actor 2, is the sender in each case, so 2 is expected
    // only for the group that includes the sender.
    struct Case {
        const char* name;
        RaiseEventOptions options;
        std::set<int> receivers;
    };
    // The last case lists actor 3 twice and actor 99, who isn't in the room. Neither is an error:
    // 1 and 3 get the event once each.
    const Case cases[] = {
        {"all", {ReceiverGroup::All, {}}, {1, 2, 3}},
        {"others", {ReceiverGroup::Others, {}}, {1, 3}},
        {"master", {ReceiverGroup::MasterClient, {}}, {1}},
        {"listed", {ReceiverGroup::Others, {3, 1, 3, 99}}, {1, 3}},
    };
    std::uint8_t code = 100;
    for (const auto& tc : cases) {
        for (auto& n : nodes) n->rec.events.clear();
        ASSERT_TRUE(b.client->RaiseEvent(code, Value(std::int16_t{1001}), tc.options)) << tc.name;
        Pump();
        std::set<int> got;
        for (auto* n : {&a, &b, &c}) {
            for (const auto& e : n->rec.events) {
                EXPECT_EQ(e.code, code) << tc.name;
                EXPECT_EQ(e.sender, 2) << tc.name;
                EXPECT_EQ(e.content, Value(std::int16_t{1001})) << tc.name;
                got.insert(n->client->localActorNumber());
            }
            // `got` is a set and would hide a second delivery to the same actor, so the number of
            // events is checked apart from it.
            EXPECT_LE(n->rec.events.size(), 1u) << tc.name;
        }
        EXPECT_EQ(got, tc.receivers) << tc.name;
        // A new code for each case, so that an event arriving late from the case before would fail
        // the code check instead of passing for this one.
        ++code;
    }
}

TEST_F(RelayCoreTest, ALateJoinerReceivesNothingSentBeforeItCame) {
    Node& a = Creator("r");
    Joiner("r");
    a.client->RaiseEvent(100, Value(std::uint8_t{3}), {ReceiverGroup::All, {}});
    a.client->SetRoomProperties({{"C0", Value(std::int32_t{1})}});
    Pump();
    Node& late = Joiner("r");
    // Event 100 was sent to All, but that meant the members at the time. It is neither stored nor
    // replayed for the third one.
    EXPECT_TRUE(late.rec.events.empty());
    // Properties are state, not events: the newcomer sees them in the room.
    EXPECT_EQ(late.client->currentRoom()->customProperties.at("C0"), Value(std::int32_t{1}));
    // The counterpart: once inside, the newcomer is part of All like the others. Exactly one
    // event, with code 101, also shows that 100 didn't turn up late.
    a.client->RaiseEvent(101, Value(std::int16_t{5}), {ReceiverGroup::All, {}});
    Pump();
    ASSERT_EQ(late.rec.events.size(), 1u);
    EXPECT_EQ(late.rec.events[0].code, 101);
}

// The target of the remote calls. It writes each call down as text, so a test can compare name,
// arguments and order at once. The exact integer types of the parameters matter, since an argument
// of another width is refused rather than converted.
struct Conductor {
    std::vector<std::string> calls;
    void LoadedSceneCompleteMasterRPC(std::uint8_t actor) {
        calls.push_back("loaded " + std::to_string(actor));
    }
    void TakeItemRPC(std::int16_t player, std::int16_t item) {
        calls.push_back("take " + std::to_string(player) + " " + std::to_string(item));
    }
};

TEST_F(RelayCoreTest, RemoteCallsGoToOthersOrTheMasterAndAreTypeChecked) {
    Node& a = Creator("r");
    Node& b = Joiner("r");
    Node& c = Joiner("r");
    Conductor onA, onB, onC;
    std::pair<Node*, Conductor*> members[] = {{&a, &onA}, {&b, &onB}, {&c, &onC}};
    // Each client registers the same names and puts its own Conductor under the same id, 1001. A
    // call names only the id and the method; which object runs it depends on the client that
    // receives it.
    for (auto [n, target] : members) {
        n->client->rpcs().Register("LoadedSceneCompleteMasterRPC", &Conductor::LoadedSceneCompleteMasterRPC);
        n->client->rpcs().Register("TakeItemRPC", &Conductor::TakeItemRPC);
        n->client->AddRpcTarget(1001, target);
    }
    // b calls the master, so only a, actor 1, runs this one. The next call goes from c to the
    // others, which makes two entries on a, one on b and none on c itself.
    b.client->Rpc(1001, "LoadedSceneCompleteMasterRPC", ReceiverGroup::MasterClient, std::uint8_t{2});
    c.client->Rpc(1001, "TakeItemRPC", ReceiverGroup::Others, std::int16_t{3001}, std::int16_t{7});
    Pump();
    EXPECT_EQ(onA.calls, (std::vector<std::string>{"loaded 2", "take 3001 7"}));
    EXPECT_EQ(onB.calls, (std::vector<std::string>{"take 3001 7"}));
    EXPECT_TRUE(onC.calls.empty());

    // Started after the good calls, so the counts below come from the four bad ones alone.
    LogCapture capture;
    c.client->Rpc(1001, "TakeItemRPC", ReceiverGroup::Others, std::int32_t{3001},
                  std::int16_t{7});                                                 // int32: wrong
    c.client->Rpc(1001, "TakeItemRPC", ReceiverGroup::Others, std::int16_t{3001});  // too few
    c.client->Rpc(1001, "NoSuchRPC", ReceiverGroup::Others);
    c.client->Rpc(4242, "TakeItemRPC", ReceiverGroup::Others, std::int16_t{1}, std::int16_t{2});  // no view
    Pump();
    // The sizes are those from before: a call that fails the checks is dropped whole and no method
    // runs with part of its arguments.
    EXPECT_EQ(onA.calls.size(), 2u);
    EXPECT_EQ(onB.calls.size(), 1u);
    // The receivers do the checking, so each bad call is logged once on a and once on b: two calls
    // with wrong arguments give 4 lines, and the unknown method and the unknown id give 2 each.
    EXPECT_EQ(capture.Count(LogLevel::Error, "wrong arguments"), 4u);  // two calls on a and b
    EXPECT_EQ(capture.Count(LogLevel::Error, "no such method"), 2u);
    EXPECT_EQ(capture.Count(LogLevel::Error, "does not exist"), 2u);
}

TEST_F(RelayCoreTest, PlayerPropertiesTravelIntoTheRoomAndChangesReachEveryone) {
    // The properties are set before there is any room. They are kept with the client and go along
    // when it creates or joins one, so b finds them on actor 1 without a having to send them
    // again.
    Node& a = Add("1.0", {{"HeroType", Value(std::uint8_t{3})}, {"DisplayName", Value("ann")}});
    a.client->CreateRoom("r", {});
    Pump();
    Node& b = Add("1.0", {{"HeroType", Value(std::uint8_t{5})}});
    b.client->JoinRoom("r");
    Pump();
    const Player* aSeenByB = b.client->currentRoom()->GetPlayer(1);
    ASSERT_NE(aSeenByB, nullptr);
    EXPECT_EQ(aSeenByB->customProperties.at("HeroType"), Value(std::uint8_t{3}));
    EXPECT_EQ(aSeenByB->customProperties.at("DisplayName"), Value("ann"));
    // The other direction: a was in the room first and learns b's properties when b enters.
    EXPECT_EQ(a.client->currentRoom()->GetPlayer(2)->customProperties.at("HeroType"), Value(std::uint8_t{5}));

    // Changes are merged, not put in place of the whole set: HeroLevel is added and HeroType, sent
    // with an empty Value, is taken out.
    b.client->SetLocalPlayerProperties({{"HeroLevel", Value(std::uint8_t{4})}, {"HeroType", Value()}});
    Pump();
    const auto& bOnA = a.client->currentRoom()->GetPlayer(2)->customProperties;
    EXPECT_EQ(bOnA.at("HeroLevel"), Value(std::uint8_t{4}));
    EXPECT_EQ(bOnA.count("HeroType"), 0u);  // a null value removes the key
    EXPECT_TRUE(a.rec.Saw("playerProps 2"));
    // The one who made the change is told of it as well, not only the others.
    EXPECT_TRUE(b.rec.Saw("playerProps 2"));

    // b isn't the master, yet it may change the room's properties and close the room.
    b.client->SetRoomProperties({{"MasterIP", Value("10.0.0.2")}});
    b.client->SetRoomOpen(false);
    Pump();
    for (auto* n : {&a, &b}) {
        EXPECT_EQ(n->client->currentRoom()->customProperties.at("MasterIP"), Value("10.0.0.2"));
        EXPECT_FALSE(n->client->currentRoom()->isOpen);
    }
}

TEST_F(RelayCoreTest, TheLowestRemainingActorBecomesMasterOnLeaveAndOnTimeout) {
    Node& a = Creator("r");
    Node& b = Joiner("r");
    Node& c = Joiner("r");
    Node& d = Joiner("r");
    a.client->LeaveRoom();
    Pump();
    EXPECT_TRUE(a.rec.Saw("left"));
    // Leaving the room doesn't end the connection.
    EXPECT_TRUE(a.client->IsConnected());
    for (auto* n : {&b, &c, &d}) {
        EXPECT_EQ(n->client->currentRoom()->masterClientId, 2);
        auto& log = n->rec.log;
        auto leave = std::find(log.begin(), log.end(), "leave 1");
        auto master = std::find(log.begin(), log.end(), "master 2");
        // Both finds have to succeed before the order means anything. Were \"master 2\" missing,
        // `master` would be the end of the log and the comparison below would still hold, hence
        // the separate check for it.
        ASSERT_NE(leave, log.end());
        EXPECT_NE(master, log.end());
        EXPECT_LT(leave, master);
    }
    EXPECT_TRUE(b.client->isMasterClient());

    // b's network goes quiet: after the timeout it counts as gone, while c and d keep
    // pinging once a second.
    b.link->SetCut(true);
    const std::int64_t timeout = relay.core().config().peerTimeoutMs;
    // First stretch: half the timeout in steps of 100 ms. Small steps give c and d the chance to
    // ping in between; one big jump would make them look as silent as b.
    for (std::int64_t until = now + timeout / 2; now < until;) {
        now += 100;
        Pump();
    }
    // b, c and d: a has left, and b has been quiet for too short a time to count as lost.
    EXPECT_EQ(c.client->currentRoom()->playerCount(), 3);
    // Second stretch: together with the first, b has now been silent for one and a half timeouts.
    for (std::int64_t until = now + timeout; now < until;) {
        now += 100;
        Pump();
    }
    // Lost, not gone: its place is kept (rejoin window) but the master role moves on at once.
    EXPECT_TRUE(c.rec.Saw("away 2"));
    EXPECT_FALSE(c.rec.Saw("leave 2"));
    EXPECT_TRUE(c.rec.Saw("master 3"));
    EXPECT_TRUE(c.client->isMasterClient());
    EXPECT_EQ(d.client->currentRoom()->masterClientId, 3);
    // Just the one for b. The pings of c and d kept them alive, and a left by asking, which isn't
    // a timeout.
    EXPECT_EQ(relay.core().stats().timeouts, 1u);
}

TEST_F(RelayCoreTest, ClosedInvisibleAndFullRoomsAreNotJoinedAtRandom) {
    RoomOptions closed, hidden, full;
    closed.isOpen = false;
    hidden.isVisible = false;
    // The creator alone fills it.
    full.maxPlayers = 1;
    Creator("closed", closed);
    Creator("hidden", hidden);
    Creator("full", full);
    Node& seeker = Add();
    seeker.client->JoinRandomRoom();
    Pump();
    EXPECT_TRUE(seeker.rec.Saw("randomFailed"));
    EXPECT_EQ(seeker.rec.lastError, ErrorCode::NoRandomMatchFound);
    // A failed match leaves the client connected and outside any room, so it can go on with the
    // next request straight away.
    EXPECT_EQ(seeker.client->state(), ClientState::ConnectedToMaster);

    // A join by name says why it was refused, where the random join only said that nothing
    // matched. The expected error differs each time, so an answer left over from the step before
    // can't pass for the new one.
    seeker.client->JoinRoom("closed");
    Pump();
    EXPECT_EQ(seeker.rec.lastError, ErrorCode::GameClosed);
    seeker.client->JoinRoom("full");
    Pump();
    EXPECT_EQ(seeker.rec.lastError, ErrorCode::GameFull);
    seeker.client->JoinRoom("hidden");  // by name an invisible room is reachable
    Pump();
    EXPECT_TRUE(seeker.client->InRoom());
}

TEST_F(RelayCoreTest, FillFullerFirstAndExpectedMaximumPickTheRoom) {
    RoomOptions fifteen;
    fifteen.maxPlayers = 15;
    RoomOptions ten;
    ten.maxPlayers = 10;
    Creator("small", fifteen);
    Creator("big", fifteen);
    Joiner("big");
    Creator("other-size", ten);
    Joiner("other-size");
    Joiner("other-size");
    Joiner("other-size");
    Node& s = Add();
    // Rooms now: \"small\" 1 of 15, \"big\" 2 of 15, \"other-size\" 4 of 10. Asking for a maximum
    // of 15 rules out \"other-size\" although it has the most players, and of the two left \"big\"
    // is the fuller.
    s.client->JoinRandomRoom("", 15, MatchmakingMode::FillRoom);
    Pump();
    ASSERT_TRUE(s.client->InRoom());
    EXPECT_EQ(s.client->currentRoom()->name, "big");
    // s has made \"big\" 3 of 15. With 0 the size no longer counts, so \"other-size\" with its 4
    // of 10 comes first.
    Node& t = Add();
    t.client->JoinRandomRoom("", 0, MatchmakingMode::FillRoom);  // any size: the fullest
    Pump();
    ASSERT_TRUE(t.client->InRoom());
    EXPECT_EQ(t.client->currentRoom()->name, "other-size");
}

TEST_F(RelayCoreTest, SqlLobbyJoinsOnlyRoomsMatchingTheFilter) {
    const TypedLobby testing{"lobby_testing", LobbyType::SqlLobby};
    // Each creator stays in its room, which keeps the room there for the cases below. The ASSERT
    // inside leaves only this lambda, not the test.
    auto makeRoom = [&](const std::string& name, std::int32_t c0) {
        Node& n = Add();
        RoomOptions o;
        o.customRoomProperties = {{"C0", Value(c0)}, {"MasterIP", Value("10.0.0." + std::to_string(c0))}};
        // The filters compare C0 and MasterIP, so both are named here as properties the lobby may
        // see.
        o.customRoomPropertiesForLobby = {"C0", "MasterIP"};
        n.client->CreateRoom(name, o, &testing);
        Pump();
        ASSERT_TRUE(n.client->InRoom());
    };
    makeRoom("g1", 1);
    makeRoom("g2", 2);
    {
        Node& plain = Add();  // the default lobby holds none of them
        plain.client->JoinRandomRoom("C0 = 1");
        Pump();
        EXPECT_EQ(plain.rec.lastError, ErrorCode::NoRandomMatchFound);
    }
    struct Case {
        const char* filter;
        const char* room;  // nullptr: no match
    };
    // The last case names a property no room has. That comparison just doesn't match, and the
    // other side of the OR still finds g1; it doesn't make the filter invalid.
    const Case cases[] = {
        {"C0 = 2", "g2"},
        {"C0 = 3", nullptr},
        {"C0 > 1 AND MasterIP = '10.0.0.2'", "g2"},
        {"NOT (C0 <> 1)", "g1"},
        {"Missing = 1 OR C0 = 1", "g1"},
    };
    for (const auto& tc : cases) {
        // A new client for each case, so `lastError` can't stem from an earlier filter.
        Node& n = Add();
        n.client->JoinRandomRoom(tc.filter, 0, MatchmakingMode::FillRoom, &testing);
        Pump();
        if (tc.room) {
            ASSERT_TRUE(n.client->InRoom()) << tc.filter;
            EXPECT_EQ(n.client->currentRoom()->name, tc.room) << tc.filter;
            // Gives the place back, so the next case finds the room with its creator alone.
            n.client->LeaveRoom();
            Pump();
        } else {
            EXPECT_EQ(n.rec.lastError, ErrorCode::NoRandomMatchFound) << tc.filter;
        }
    }
    Node& bad = Add();
    bad.client->JoinRandomRoom("C0 = = 1; DROP TABLE rooms", 0, MatchmakingMode::FillRoom, &testing);
    Pump();
    EXPECT_EQ(bad.rec.lastError, ErrorCode::InvalidFilter);
    // The text tells where in the filter the parser stopped, not just that it did.
    EXPECT_NE(bad.rec.lastErrorText.find("position"), std::string::npos);
    EXPECT_TRUE(bad.client->IsConnected());  // an error reply, not a kick
}

TEST_F(RelayCoreTest, LobbyMembersSeeRoomListUpdates) {
    Node& watcher = Add();
    watcher.client->JoinLobby();
    Pump();
    ASSERT_TRUE(watcher.client->InLobby());
    RoomOptions o;
    o.maxPlayers = 15;
    o.customRoomProperties = {{"C0", Value(std::int32_t{7})}, {"secret", Value("x")}};
    o.customRoomPropertiesForLobby = {"C0"};
    Node& a = Creator("r", o);
    Joiner("r");
    // No pump of its own is needed: Creator and Joiner pump all nodes, the watcher among them, so
    // its list already counts both players.
    ASSERT_EQ(watcher.client->roomList().count("r"), 1u);
    const RoomInfo& info = watcher.client->roomList().at("r");
    EXPECT_EQ(info.playerCount, 2);
    EXPECT_EQ(info.maxPlayers, 15);
    EXPECT_TRUE(info.isOpen);
    EXPECT_EQ(info.customProperties, (Properties{{"C0", Value(std::int32_t{7})}}));  // only the listed one

    a.client->SetRoomOpen(false);
    Pump();
    EXPECT_FALSE(watcher.client->roomList().at("r").isOpen);
    // To those in the lobby, hiding a room looks like its removal: the entry goes and the last
    // update carries `removedFromList`. The room itself lives on with its members, as showing it
    // again below proves.
    a.client->SetRoomVisible(false);
    Pump();
    EXPECT_EQ(watcher.client->roomList().count("r"), 0u);
    EXPECT_TRUE(watcher.rec.roomUpdates.back().removedFromList);

    // A newcomer to the lobby gets the current list at once.
    a.client->SetRoomVisible(true);
    Pump();
    Node& late = Add();
    late.client->JoinLobby();
    Pump();
    EXPECT_EQ(late.client->roomList().count("r"), 1u);
}

TEST_F(RelayCoreTest, DifferentVersionsNeverMeetAndTheRefusalSaysWhy) {
    Creator("r");
    Node& v2 = Add("2.0");
    v2.client->JoinRoom("r");
    Pump();
    // By name the relay finds the room and can tell both versions in the error. The random join
    // below just passes over rooms of another version and reports no match.
    EXPECT_EQ(v2.rec.lastError, ErrorCode::VersionMismatch);
    EXPECT_NE(v2.rec.lastErrorText.find("'1.0'"), std::string::npos);
    EXPECT_NE(v2.rec.lastErrorText.find("'2.0'"), std::string::npos);
    v2.client->JoinRandomRoom();
    Pump();
    EXPECT_EQ(v2.rec.lastError, ErrorCode::NoRandomMatchFound);
    // The same name is free in another version's space.
    v2.client->CreateRoom("r", {});
    Pump();
    EXPECT_TRUE(v2.client->InRoom());
}

// The same fixture, but with a relay that takes one version only. The refusal then comes at
// connect, not when a room is asked for.
class RequiredVersionTest : public RelayCoreTest {
protected:
    // Static because it is called to make the argument for the base class, before any part of this
    // object exists.
    static relay::RelayConfig Config() {
        relay::RelayConfig c;
        c.requiredAppVersion = "1.0";
        return c;
    }
    RequiredVersionTest() : RelayCoreTest(Config()) {}
};

TEST_F(RequiredVersionTest, AnotherVersionIsRefusedWithTheReason) {
    Node& ok = Add("1.0");
    EXPECT_TRUE(ok.client->IsConnected());
    Node& old = Add("0.9");
    EXPECT_FALSE(old.client->IsConnected());
    EXPECT_TRUE(old.rec.Saw("disconnected"));
    EXPECT_NE(old.rec.disconnectReason.find("'0.9'"), std::string::npos);
    EXPECT_NE(old.rec.disconnectReason.find("'1.0'"), std::string::npos);
    EXPECT_EQ(relay.core().stats().drops(), 0u);  // a refusal, not a fault
}

TEST_F(RelayCoreTest, RoomCreationLimitsAreErrorReplies) {
    Creator("taken");
    struct Case {
        const char* name;
        std::string room;
        RoomOptions options;
        ErrorCode expected;
    };
    RoomOptions tooMany;
    tooMany.maxPlayers = 256;
    RoomOptions bigProps;
    bigProps.customRoomProperties = {{"blob", Value(std::string(5000, 'x'))}};
    // The limits sit at the relay: CreateRoom returns true for all of these and the refusal
    // arrives as a reply. 256 is the first size beyond the 255 allowed.
    const Case cases[] = {
        {"name in use", "taken", {}, ErrorCode::GameIdAlreadyExists},
        {"more than 255 actors", "a", tooMany, ErrorCode::InvalidArgument},
        {"oversized properties", "b", bigProps, ErrorCode::LimitReached},
    };
    Node& n = Add();
    for (const auto& tc : cases) {
        // Cleared so that a case whose reply never comes fails, instead of being judged by the
        // error before it.
        n.rec.lastError = ErrorCode::Ok;
        ASSERT_TRUE(n.client->CreateRoom(tc.room, tc.options)) << tc.name;
        Pump();
        EXPECT_EQ(n.rec.lastError, tc.expected) << tc.name;
        EXPECT_FALSE(n.client->InRoom()) << tc.name;
        EXPECT_EQ(n.client->state(), ClientState::ConnectedToMaster) << tc.name;
    }
    // Refused requests aren't counted as drops, which stand for peers that were cut off.
    EXPECT_EQ(relay.core().stats().drops(), 0u);
}

// Does without the fixture and services two clients by hand, as the order of their requests
// decides the result.
TEST(RelayCoreLimits, MaxRoomsIsEnforced) {
    relay::RelayConfig config;
    config.maxRooms = 1;
    auto relay = relay::LoopbackRelay::Create(config);
    Recorder ra, rb;
    auto a = NewClient(*relay);
    auto b = NewClient(*relay);
    a->AddListener(&ra);
    b->AddListener(&rb);
    a->Connect("l", 1, 0);
    b->Connect("l", 1, 0);
    // Both finish connecting at time 0 before either asks for a room.
    for (int i = 0; i < 3; ++i) a->Service(0), b->Service(0);
    a->CreateRoom("one", {});
    // a's request is carried out before b makes its own, so a takes the only room allowed and b
    // gets the limit error. The other way round the results would swap.
    a->Service(0);
    b->CreateRoom("two", {});
    b->Service(0);
    EXPECT_TRUE(a->InRoom());
    EXPECT_EQ(rb.lastError, ErrorCode::LimitReached);
}

TEST_F(RelayCoreTest, HostilePeersAreCountedAndDisconnectedWhileOthersCarryOn) {
    Node& a = Creator("r");
    Node& b = Joiner("r");
    auto hello = Framed(Message(OpCode::Connect)
                            .Set(ParamKey::ProtocolVersion, kProtocolVersion)
                            .Set(ParamKey::AppVersion, std::string("1.0")));
    // Puts the version byte in front and nothing else. The rest of the record is written out by
    // hand in the table, which is how wrong lengths and kinds get through to the relay.
    auto frame = [](std::vector<std::uint8_t> record) {
        record.insert(record.begin(), kFrameVersion);
        return record;
    };
    // `greetFirst` says whether the connection introduces itself with a proper Connect first.
    // `counter` points to the member of the stats that has to rise, so one loop can check
    // different counters.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool greetFirst;
        std::uint64_t relay::RelayStats::*counter;
    };
    // Bytes that can't be read are malformed, and so is a parameter of the wrong type. Something
    // readable that this peer may not send, or not yet, is unknown: a server's op, a relay's
    // record, or anything ahead of Connect. The oversized case is one byte over the limit of a
    // default config, the same config this fixture's relay runs with.
    const Case cases[] = {
        {"empty", {}, true, &relay::RelayStats::malformed},
        {"an unframed message", Message(OpCode::JoinRandomRoom).Encode(), true,
         &relay::RelayStats::malformed},
        {"truncated value",
         Framed(std::vector<std::uint8_t>{static_cast<std::uint8_t>(OpCode::RaiseEvent), 1, 40, 0x73, 0, 0, 0,
                                          9, 'a'}),
         true, &relay::RelayStats::malformed},
        {"wrong parameter type",
         Framed(Message(OpCode::RaiseEvent).Set(ParamKey::EventCode, std::int32_t{100})), true,
         &relay::RelayStats::malformed},
        {"unknown op", Framed(std::vector<std::uint8_t>{200, 0}), true, &relay::RelayStats::unknown},
        {"server op from a client", Framed(Message(OpCode::EventData)), true, &relay::RelayStats::unknown},
        {"anything before connect", Framed(Message(OpCode::JoinRandomRoom)), false,
         &relay::RelayStats::unknown},
        {"an update before connect", frame({2, 2, 0, 1, 0x2A}), false, &relay::RelayStats::unknown},
        {"unknown record kind", frame({9, 0}), true, &relay::RelayStats::malformed},
        {"record longer than its frame", frame({1, 40, 13, 0}), true, &relay::RelayStats::malformed},
        {"event with unknown flags", frame({3, 1, 0x30, 1, 0x2A}), true, &relay::RelayStats::malformed},
        {"update without data", frame({2, 2, 0, 0}), true, &relay::RelayStats::malformed},
        {"a relay's record from a client", frame({5, 2, 1, 0}), true, &relay::RelayStats::unknown},
        {"oversized", std::vector<std::uint8_t>(relay::RelayConfig{}.maxMessageBytes + 1, 0), true,
         &relay::RelayStats::oversized},
    };
    for (const auto& tc : cases) {
        // Each case needs a connection of its own, because the relay drops it at the first
        // offence.
        auto id = relay.ConnectRaw();
        if (tc.greetFirst) relay.SendRaw(id, hello);
        // Read after the hello, so that only the bytes under test can move the counter.
        auto before = relay.core().stats().*tc.counter;
        relay.SendRaw(id, tc.bytes);
        EXPECT_EQ(relay.core().stats().*tc.counter, before + 1) << tc.name;
        EXPECT_FALSE(relay.core().HasPeer(id)) << tc.name;
        EXPECT_TRUE(relay.Closing(id)) << tc.name;
    }
    // a and b shared the relay with all of these connections and must not have noticed: an event
    // still gets through once.
    b.rec.events.clear();
    a.client->RaiseEvent(100, Value(std::uint8_t{1}), {ReceiverGroup::Others, {}});
    Pump();
    EXPECT_EQ(b.rec.events.size(), 1u);
}

TEST_F(RelayCoreTest, StreamsRunAtTheSendRateWithTheSendersNetworkTime) {
    Node& a = Creator("r");
    Node& b = Joiner("r");
    int view = a.client->AllocateViewId();
    // The first id actor 1 hands out. The owner can be told from the number alone, which is what
    // OwnerOf does.
    EXPECT_EQ(view, 1001);
    EXPECT_EQ(RealtimeClient::OwnerOf(view), 1);
    float x = 0;
    std::vector<std::pair<float, std::int64_t>> received;
    // a only writes this view and b only reads it; the direction not used gets a null callback.
    a.client->SetObserved(
        view, [&](NetworkStream& s) { s.SendNext(x); }, nullptr);
    b.client->SetObserved(view, nullptr, [&](NetworkStream& s) {
        float v = -1;
        EXPECT_TRUE(s.ReceiveNext(v));
        EXPECT_EQ(s.sender(), 1);
        received.emplace_back(v, s.sentServerTime());
    });
    // One simulated second in 10 ms steps: 10 updates at the default rate.
    for (int step = 0; step < 100; ++step) {
        now += 10;
        x += 1;
        Pump();
    }
    // Ten are expected, give or take one for where the first update falls against the tick. It is
    // an ASSERT because `back()` below needs a list that isn't empty.
    ASSERT_GE(received.size(), 9u);
    EXPECT_LE(received.size(), 11u);
    // Strictly rising values mean that no update came twice or overtook another.
    for (std::size_t i = 1; i < received.size(); ++i) EXPECT_GT(received[i].first, received[i - 1].first);
    // The first update leaves at once; from then on they leave in step with the room's tick.
    for (std::size_t i = 2; i < received.size(); ++i)
        EXPECT_NEAR(static_cast<double>(received[i].second - received[i - 1].second), 100.0, 10.0);
    // The sent time is the relay clock as a estimates it (no delay here: exact).
    EXPECT_NEAR(static_cast<double>(received.back().second), static_cast<double>(now), 100.0);
}

TEST(RelayClock, TheClientEstimatesTheRelayClockFromHalfTheRoundTrip) {
    auto relay = relay::LoopbackRelay::Create();
    // The client's clock reads 100 while the relay's reads 50000; each way takes 15 ms.
    relay->SetClockOffset(49900);
    NetworkConditions slow;
    slow.latencyMs = 15;
    RealtimeClient a(relay->NewTransport(slow));
    ASSERT_TRUE(a.Connect("l", 1, 100));
    a.Service(100);
    EXPECT_FALSE(a.IsConnected());  // the handshake takes a round trip
    a.Service(130);                 // connected; the greeting is on its way
    a.Service(160);                 // welcomed with a time 15 ms old: a first guess, 15 ms behind
    ASSERT_TRUE(a.IsConnected());
    // The greeting was stamped 50045, at 145 on the client's clock, and took 15 ms to arrive. The
    // relay now reads 50060, so the first guess is 15 too low.
    EXPECT_EQ(a.ServerTimestamp(160), 50045);
    a.Service(190);  // the first ping goes out
    a.Service(220);  // its pong, stamped half way, is back: the guess is corrected
    // Out at 190, back at 220. The relay stamped the pong at 205 on the client's clock, which is
    // 50105 on its own; adding half the round trip, 15, gives 50120, exactly 220 + 49900.
    EXPECT_EQ(a.roundTripMs(), 30);
    EXPECT_EQ(a.ServerTimestamp(220), 50120);
    // With no further exchange the estimate runs on with the client's clock: 1000 ms later it is
    // 1000 higher.
    EXPECT_EQ(a.ServerTimestamp(1220), 51120);
}

}  // namespace
}  // namespace kestrel::test
