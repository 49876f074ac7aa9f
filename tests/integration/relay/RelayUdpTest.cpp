// The real relay on an ephemeral loopback port with several clients in this process.
// Every wait is a poll loop bounded by a deadline.
#include "LossyProxy.h"

#include "battle/NetBulletData.h"
#include "battle/NetCustomTypes.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetLibrary.h"
#include "platform/net/RealtimeClient.h"
#include "server/relay/EnetRelayServer.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>

namespace kestrel::test {
namespace {

using Clock = std::chrono::steady_clock;

// Taken from the same steady clock as the deadlines, so a change of the system's time cannot
// disturb the times given to Connect and Service.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// Turns callbacks into short strings a test can look for, such as "master 2" when actor 2 takes
// over the role. The log is never cleared here, so Saw tells whether something has happened at
// some point, not whether it still holds. Events go to a list of their own because tests compare
// their codes, contents and number.
class Recorder : public IRealtimeListener {
public:
    std::vector<std::string> log;
    std::vector<EventData> events;
    std::string disconnectReason;
    ErrorCode lastError = ErrorCode::Ok;
    void OnJoinedRoom() override { log.push_back("joined"); }
    void OnJoinRandomFailed(ErrorCode c, const std::string&) override {
        lastError = c;
        log.push_back("randomFailed");
    }
    void OnJoinRoomFailed(ErrorCode c, const std::string&) override {
        lastError = c;
        log.push_back("joinFailed");
    }
    void OnPlayerLeftRoom(const Player& p) override {
        log.push_back("leave " + std::to_string(p.actorNumber));
    }
    void OnMasterClientSwitched(const Player& p) override {
        log.push_back("master " + std::to_string(p.actorNumber));
    }
    void OnPlayerAway(const Player& p) override { log.push_back("away " + std::to_string(p.actorNumber)); }
    void OnDisconnected(const std::string& reason) override {
        disconnectReason = reason;
        log.push_back("disconnected");
    }
    void OnEvent(const EventData& e) override { events.push_back(e); }
    bool Saw(const std::string& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }
};

// Held through unique_ptr, so the address of rec given to the client stays the same when the
// fixture's list grows.
struct Member {
    std::unique_ptr<RealtimeClient> client;
    Recorder rec;
};

// Runs the relay and its clients on the test's own thread. Nothing progresses between calls of
// Until, so a test raises its events or requests first and then waits for their effect.
class RelayUdpTest : public ::testing::Test {
protected:
    void StartRelay(relay::RelayConfig config = {}, relay::AddressLimits perAddress = {}) {
        relay::EnetRelayServer::Options o;
        o.host = "127.0.0.1";
        // Port 0 lets the system pick a free port, so tests running at the same time do not
        // collide. The real number is read back from server.port().
        o.port = 0;
        o.config = config;
        o.perAddress = perAddress;
        std::string error;
        ASSERT_TRUE(server.Start(o, error)) << error;
        ASSERT_NE(server.port(), 0);
    }
    // Subclasses that need other settings replace this method and call StartRelay themselves, so
    // one relay is started for each test.
    void SetUp() override {
        relay::RelayConfig c;
        c.peerTimeoutMs = 2000;  // keeps the dropped-connection test short
        StartRelay(c);
    }

    // A port of 0 means the relay itself, and another value puts a LossyProxy in between. The wait
    // ends on a connection or on a disconnection and its result is not checked, because one test
    // expects to be turned away. A test that needs the connection has to check it.
    Member& Add(const std::string& version = "1.0", std::uint16_t port = 0) {
        auto m = std::make_unique<Member>();
        m->client = std::make_unique<RealtimeClient>(std::make_unique<EnetClientTransport>(2000));
        m->client->SetAppVersion(version);
        m->client->AddListener(&m->rec);
        // Done before connecting, so that custom types such as NetBulletData are known to this
        // client before any traffic arrives.
        NetCustomTypes::RegisterAll(m->client->types());
        EXPECT_TRUE(m->client->Connect("127.0.0.1", port ? port : server.port(), NowMs()));
        members.push_back(std::move(m));
        Member& added = *members.back();
        Until([&] { return added.client->IsConnected() || added.rec.Saw("disconnected"); });
        return added;
    }

    // Services the relay and every client until `done` or the deadline.
    bool Until(const std::function<bool()>& done, int deadlineMs = 5000) {
        // The condition is checked after each round, so at least one round normally runs, and once
        // more after the deadline for something that came in late. A condition that is never true
        // turns the call into plain running time, as in Until([] { return false; }, 200).
        auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
        while (Clock::now() < deadline) {
            server.Poll(1);
            for (auto& hook : pumps) hook();
            for (auto& m : members) m->client->Service(NowMs());
            if (done()) return true;
        }
        return done();
    }

    // Uses EXPECT because a function that returns a reference cannot use ASSERT. Members that
    // enter one after the other get the numbers 1, 2, 3 and so on, which the tests rely on.
    Member& InRoom(const std::string& room, bool create, std::uint16_t port = 0) {
        Member& m = Add("1.0", port);
        if (create)
            EXPECT_TRUE(m.client->CreateRoom(room, {}));
        else
            EXPECT_TRUE(m.client->JoinRoom(room));
        EXPECT_TRUE(Until([&] { return m.client->InRoom(); }));
        return m;
    }

    relay::EnetRelayServer server;
    std::vector<std::unique_ptr<Member>> members;
    // Extra work for each round, done after the relay and before the clients, such as moving a
    // proxy's datagrams. The hooks refer to locals of a test, so Until must not run once those
    // locals are gone.
    std::vector<std::function<void()>> pumps;
};

// Receives remote calls and writes each one down with its arguments, so one comparison checks the
// method, the values and the order.
struct Target {
    std::vector<std::string> calls;
    void ReceivedBulletDamageRPC(NetBulletData b) {
        calls.push_back("bullet " + std::to_string(b.damage) + " from " + std::to_string(b.masterId));
    }
    void LoadedSceneCompleteMasterRPC(std::uint8_t actor) {
        calls.push_back("loaded " + std::to_string(actor));
    }
};

TEST_F(RelayUdpTest, MembersMeetAndEventsCallsAndPropertiesFlow) {
    Member& a = InRoom("battle", true);
    Member& b = InRoom("battle", false);
    Member& c = InRoom("battle", false);
    ASSERT_TRUE(Until([&] { return a.client->currentRoom()->playerCount() == 3; }));
    EXPECT_EQ(c.client->localActorNumber(), 3);
    EXPECT_TRUE(a.client->isMasterClient());

    // Actor 2 sends four events with different receivers. All reaches a, b and c; Others reaches a
    // and c; MasterClient reaches only a; and the list {3} narrows Others to c. That gives a three
    // events, b one and c three.
    b.client->RaiseEvent(100, Value(std::uint8_t{15}), {ReceiverGroup::All, {}});
    b.client->RaiseEvent(101, Value(std::int16_t{1001}), {ReceiverGroup::Others, {}});
    b.client->RaiseEvent(108, Value(Value::Array{Value(std::int16_t{1}), Value(std::int16_t{2})}),
                         {ReceiverGroup::MasterClient, {}});
    b.client->RaiseEvent(105, Value(Value::Array{Value(std::uint8_t{3}), Value(1.5f)}),
                         {ReceiverGroup::Others, {3}});
    auto codes = [](const Member& m) {
        std::vector<int> out;
        for (const auto& e : m.rec.events) out.push_back(e.code);
        return out;
    };
    ASSERT_TRUE(Until(
        [&] { return a.rec.events.size() == 3 && b.rec.events.size() == 1 && c.rec.events.size() == 3; }));
    // The lists are compared in order, so events from one sender must also arrive in the order in
    // which they were raised.
    EXPECT_EQ(codes(a), (std::vector<int>{100, 101, 108}));
    EXPECT_EQ(codes(b), (std::vector<int>{100}));
    EXPECT_EQ(codes(c), (std::vector<int>{100, 101, 105}));

    Target ta, tb, tc;
    std::pair<Member*, Target*> pairs[] = {{&a, &ta}, {&b, &tb}, {&c, &tc}};
    // The methods and the target are registered on each client, b included, so that b's empty list
    // below shows that nothing was sent to it and not that it was unable to receive.
    for (auto [m, t] : pairs) {
        m->client->rpcs().Register("ReceivedBulletDamageRPC", &Target::ReceivedBulletDamageRPC);
        m->client->rpcs().Register("LoadedSceneCompleteMasterRPC", &Target::LoadedSceneCompleteMasterRPC);
        m->client->AddRpcTarget(2001, t);
    }
    // With the fields 120 and 1001 the receivers write "bullet 120 from 1001". The caller b is
    // left out by Others, and c's own call goes to the master, a.
    b.client->Rpc(2001, "ReceivedBulletDamageRPC", ReceiverGroup::Others, NetBulletData{120, 1001, 7});
    c.client->Rpc(2001, "LoadedSceneCompleteMasterRPC", ReceiverGroup::MasterClient, std::uint8_t{3});
    ASSERT_TRUE(Until([&] { return ta.calls.size() == 2 && tc.calls.size() == 1; }));
    EXPECT_EQ(ta.calls, (std::vector<std::string>{"bullet 120 from 1001", "loaded 3"}));
    EXPECT_TRUE(tb.calls.empty());
    EXPECT_EQ(tc.calls, (std::vector<std::string>{"bullet 120 from 1001"}));

    c.client->SetLocalPlayerProperties({{"DisplayName", Value("cee")}});
    a.client->SetRoomProperties({{"C0", Value(std::int32_t{1})}});
    // Observed from b, which changed neither, so both changes must have travelled through the
    // relay. The player pointer is tested first because the lookup may find nobody.
    ASSERT_TRUE(Until([&] {
        const Player* p = b.client->currentRoom()->GetPlayer(3);
        return p && p->customProperties.count("DisplayName") &&
               b.client->currentRoom()->customProperties.count("C0");
    }));
}

TEST_F(RelayUdpTest, TheMasterRoleMovesOnLeaveAndOnADroppedConnection) {
    // With all settings at 0 the proxy passes each datagram on at the next Pump, so b has a normal
    // connection until the cable is cut.
    LossyProxy cable(server.port(), {0, 0, 0, 0}, 1);
    pumps.push_back([&] { cable.Pump(); });
    Member& a = InRoom("r", true);
    Member& b = InRoom("r", false, cable.port());
    Member& c = InRoom("r", false);
    Member& d = InRoom("r", false);
    a.client->LeaveRoom();
    // Two views are needed: b must know its new role, and c must have been told that actor 2 holds
    // it.
    ASSERT_TRUE(Until([&] { return b.client->isMasterClient() && c.rec.Saw("master 2"); }));
    // b's network goes dead without a word; after the timeout b has left.
    cable.Cut();
    // The fixture's peer time-out is 2000 ms, so 8000 ms leaves room for the silence to be noticed
    // and the role to move on.
    ASSERT_TRUE(Until([&] { return c.client->isMasterClient(); }, 8000)) << "the relay should time b out";
    EXPECT_TRUE(c.rec.Saw("away 2")) << "its place is kept for the rejoin window";
    // The role has gone from 1 to 2 to 3, and d, which only watched, must name the same master as
    // c.
    EXPECT_EQ(d.client->currentRoom()->masterClientId, 3);
}

// A member whose network goes down for longer than the relay's time-out is away, reconnects
// when the network is back and gets its place again, through the real relay.
TEST_F(RelayUdpTest, AMemberWhoseNetworkWentRejoinsItsPlace) {
    Member& a = InRoom("r", true);
    auto m = std::make_unique<Member>();
    // Built by hand and not with Add because the test needs the transport itself. The plain
    // pointer is taken before ownership moves to the client and can be used as long as that client
    // lives.
    auto transport = std::make_unique<EnetClientTransport>(2000);
    EnetClientTransport* network = transport.get();
    m->client = std::make_unique<RealtimeClient>(std::move(transport));
    m->client->AddListener(&m->rec);
    // Set before connecting, so that the client returns by itself: the test never calls Connect or
    // JoinRoom a second time.
    m->client->SetAutoRejoin(true);
    ASSERT_TRUE(m->client->Connect("127.0.0.1", server.port(), NowMs()));
    members.push_back(std::move(m));
    Member& b = *members.back();
    ASSERT_TRUE(Until([&] { return b.client->IsConnected(); }));
    ASSERT_TRUE(b.client->JoinRoom("r"));
    ASSERT_TRUE(Until([&] { return b.client->InRoom(); }));
    network->SetNetworkDown(true);
    // Waits for the relay to give up on the connection before the network comes back. A shorter
    // gap could pass unnoticed, and nothing would have to be rejoined.
    ASSERT_TRUE(Until([&] { return a.rec.Saw("away 2"); }, 8000)) << "the relay times b out";
    network->SetNetworkDown(false);
    ASSERT_TRUE(Until([&] { return b.client->rejoins() == 1 && b.client->InRoom(); }, 15000))
        << ToString(b.client->state()) << " " << b.rec.disconnectReason;
    // The number it had before shows that it took back its old place, and the relay's own count
    // confirms that this was a rejoin.
    EXPECT_EQ(b.client->localActorNumber(), 2);
    EXPECT_EQ(server.stats().rejoins, 1u);
    // Cleared so that the size of 1 below can come only from an event raised after the return.
    a.rec.events.clear();
    ASSERT_TRUE(b.client->RaiseEvent(100, Value(std::uint8_t{1}), {ReceiverGroup::Others, {}}));
    EXPECT_TRUE(Until([&] { return a.rec.events.size() == 1; }));
    // Its goodbye is acknowledged like anyone's.
    ASSERT_TRUE(b.client->LeaveRoom());
    // This time the others must see "leave 2" and not just "away 2": a member that says goodbye
    // gives up its place.
    b.client->Disconnect();
    EXPECT_TRUE(Until([&] { return b.client->state() == ClientState::Disconnected; }, 5000));
    EXPECT_TRUE(Until([&] { return a.rec.Saw("leave 2"); }, 2000));
}

TEST_F(RelayUdpTest, FilteredLobbyFillsFullerRoomsAndSkipsClosedOnes) {
    const TypedLobby testing{"lobby_testing", LobbyType::SqlLobby};
    // C0 is listed among the properties for the lobby because the filters below search by it. The
    // wait makes sure that each room exists before the next step.
    auto make = [&](const std::string& name, std::int32_t c0, bool open) -> Member& {
        Member& m = Add();
        RoomOptions o;
        o.maxPlayers = 15;
        o.isOpen = open;
        o.customRoomProperties = {{"C0", Value(c0)}};
        o.customRoomPropertiesForLobby = {"C0"};
        m.client->CreateRoom(name, o, &testing);
        EXPECT_TRUE(Until([&] { return m.client->InRoom(); }));
        return m;
    };
    // Each room tests one rule. For the filter C0 = 1, "closed" matches but is not open,
    // "elsewhere" has the value 2, and "quiet" and "busy" remain.
    make("closed", 1, false);
    make("quiet", 1, true);
    make("busy", 1, true);
    make("elsewhere", 2, true);
    // A second player makes "busy" the fuller of the two remaining rooms, 2 against 1, so FillRoom
    // has a clear choice that does not hang on the order of creation.
    Member& busyMate = Add();
    busyMate.client->JoinRoom("busy");
    ASSERT_TRUE(Until([&] { return busyMate.client->InRoom(); }));
    Member& seeker = Add();
    seeker.client->JoinRandomRoom("C0 = 1", 15, MatchmakingMode::FillRoom, &testing);
    ASSERT_TRUE(Until([&] { return seeker.client->InRoom(); }));
    EXPECT_EQ(seeker.client->currentRoom()->name, "busy");
    Member& none = Add();
    // No room has the value 3, so the search must fail with an error code and must not put the
    // player in some other room.
    none.client->JoinRandomRoom("C0 = 3", 15, MatchmakingMode::FillRoom, &testing);
    ASSERT_TRUE(Until([&] { return none.rec.Saw("randomFailed"); }));
    EXPECT_EQ(none.rec.lastError, ErrorCode::NoRandomMatchFound);
}

// Replaces the usual SetUp, so this relay has a required version and keeps the default time-out.
class RequiredVersionUdpTest : public RelayUdpTest {
protected:
    void SetUp() override {
        relay::RelayConfig c;
        c.requiredAppVersion = "2.1";
        StartRelay(c);
    }
};

TEST_F(RequiredVersionUdpTest, AClientOfAnotherVersionIsToldWhy) {
    Member& old = Add("2.0");
    ASSERT_TRUE(Until([&] { return old.rec.Saw("disconnected"); }));
    // Both versions must be quoted in the reason, the client's own and the required one. The
    // second client then shows that the same relay still takes a matching version.
    EXPECT_NE(old.rec.disconnectReason.find("'2.0'"), std::string::npos) << old.rec.disconnectReason;
    EXPECT_NE(old.rec.disconnectReason.find("'2.1'"), std::string::npos) << old.rec.disconnectReason;
    Member& current = Add("2.1");
    EXPECT_TRUE(current.client->IsConnected());
}

TEST_F(RelayUdpTest, MalformedPacketsGetTheSenderDisconnectedAndNothingElse) {
    Member& a = InRoom("r", true);
    Member& b = InRoom("r", false);
    ASSERT_TRUE(EnetLibrary::Ensure());
    std::mt19937 rng(7);
    // The payloads range from an empty packet to one of 16000 bytes, and each is sent over a fresh
    // connection, so one refusal cannot hide the next.
    const std::vector<std::vector<std::uint8_t>> garbage = {
        {},
        {0xFF},
        {10, 200, 1, 2, 3},
        {1, 1, 2, 0x73, 0xFF, 0xFF, 0xFF, 0xFF},
        std::vector<std::uint8_t>(16000, 0x7A),
    };
    for (const auto& bytes : garbage) {
        // One outgoing connection with two channels and no bandwidth limits. The null address
        // makes it a client host, which accepts nobody.
        ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
        ASSERT_NE(host, nullptr);
        ENetAddress addr{};
        enet_address_set_host_ip(&addr, "127.0.0.1");
        addr.port = server.port();
        ENetPeer* peer = enet_host_connect(host, &addr, 2, 0);
        bool connected = false, dropped = false, sent = false;
        // Until keeps the relay going while this condition services the raw host, since both sides
        // share one thread.
        Until([&] {
            ENetEvent ev;
            while (enet_host_service(host, &ev, 0) > 0) {
                if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
                if (ev.type == ENET_EVENT_TYPE_DISCONNECT) dropped = true;
                // ENet hands a received packet over to the application, which has to free it.
                if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
            }
            // Sending waits for the connect event and happens once. The reliable flag has ENet
            // send the packet again until it is acknowledged, and the flush puts it on the wire
            // now, not at the next service call.
            if (connected && !sent) {
                enet_peer_send(peer, 0,
                               enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
                enet_host_flush(host);
                sent = true;
            }
            return dropped;
        });
        EXPECT_TRUE(dropped) << "garbage of " << bytes.size() << " bytes";
        enet_host_destroy(host);
    }
    // One drop for each of the five payloads, and none for the two proper members. The event that
    // follows shows that their room still works.
    EXPECT_EQ(server.stats().drops(), garbage.size());
    a.client->RaiseEvent(100, Value(std::uint8_t{1}), {ReceiverGroup::Others, {}});
    EXPECT_TRUE(Until([&] { return b.rec.events.size() == 1; }));
}

// A raw ENet connection to the relay, serviced by the fixture's Until.
struct RawPeer {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false, dropped = false;
    enet_uint32 dropData = 0;
    // A timeoutMs of 0 leaves ENet's own time-outs in place. Otherwise the peer gives up between
    // half the value and the full value, so 8000 means from 4000 to 8000 ms; the 0 in that call
    // keeps ENet's default limit.
    RawPeer(std::uint16_t port, enet_uint32 timeoutMs = 0) {
        host = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress addr{};
        enet_address_set_host_ip(&addr, "127.0.0.1");
        addr.port = port;
        peer = enet_host_connect(host, &addr, 2, 0);
        if (timeoutMs > 0) enet_peer_timeout(peer, 0, timeoutMs / 2, timeoutMs);
    }
    ~RawPeer() {
        // Frees the peer along with the host, without telling the other side, which notices only
        // through its own time-out.
        if (host) enet_host_destroy(host);
    }
    // Takes the events that are ready without waiting, so it can be called in each round of Until
    // or in a loop of its own.
    void Service() {
        ENetEvent ev;
        while (host && enet_host_service(host, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                dropped = true;
                // The number the other side sent along with its disconnect. The tests read from it
                // why a connection was refused or ended.
                dropData = ev.data;
            }
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
    }
};

// ENet would reassemble up to 32 MiB before the relay's own limit saw the message: the relay
// keeps ENet to its limit, so a 30 MiB message is refused at its first fragment and never
// reaches the relay; the relay counts it and disconnects its sender at once.
TEST_F(RelayUdpTest, AThirtyMebibyteMessageIsRefusedWithoutBeingReassembled) {
    Member& a = InRoom("r", true);
    Member& b = InRoom("r", false);
    ASSERT_TRUE(EnetLibrary::Ensure());
    // The members' own traffic is already in this count, so the check below looks only at what was
    // added.
    const std::uint64_t bytesBefore = server.stats().bytesIn;
    // Its own time-out is long: what drops it is the relay.
    RawPeer hostile(server.port(), 8000);
    pumps.push_back([&] { hostile.Service(); });
    ASSERT_TRUE(Until([&] { return hostile.connected; }));
    // 30 shifted by 20 bits is 31,457,280 bytes.
    std::vector<std::uint8_t> huge(30u << 20, 0x41);
    ASSERT_EQ(enet_peer_send(hostile.peer, 0,
                             enet_packet_create(huge.data(), huge.size(), ENET_PACKET_FLAG_RELIABLE)),
              0);
    // enet_packet_create has made its own copy, so the buffer can be given back before the long
    // wait.
    huge = {};
    const auto sent = Clock::now();
    // The peer's own time-out cannot come before 4000 ms, so a drop within 3000 ms has to come
    // from the relay.
    EXPECT_TRUE(Until([&] { return hostile.dropped; }, 3000)) << "the relay disconnects the sender";
    EXPECT_LT(Clock::now() - sent, std::chrono::milliseconds(3000)) << "at once, not after a time-out";
    // The margin of 64 KiB leaves room for the members' ordinary traffic and is still tiny beside
    // 30 MiB.
    EXPECT_LT(server.stats().bytesIn - bytesBefore, 64u * 1024) << "nothing of it reached the relay";
    EXPECT_EQ(server.stats().oversized, 1u);
    // The relay lets the silent peer go, and the room goes on.
    EXPECT_TRUE(Until([&] { return server.stats().peers == 2; }, 5000));
    // The hook services hostile, which is no longer needed for the last exchange.
    pumps.clear();
    a.client->RaiseEvent(100, Value(std::uint8_t{1}), {ReceiverGroup::Others, {}});
    EXPECT_TRUE(Until([&] { return b.rec.events.size() == 1; }));
}

struct LimitCase {
    const char* name;
    relay::AddressLimits limits;
    int admitted;         // of five connections from one address at once
    enet_uint32 refusal;  // what the refused are told
};

// The parameter comes in through WithParamInterface because RelayUdpTest already derives from
// ::testing::Test, and TestWithParam would bring in a second copy of that base.
class RelayLimitsTest : public RelayUdpTest, public ::testing::WithParamInterface<LimitCase> {
protected:
    void SetUp() override { StartRelay({}, GetParam().limits); }
};

TEST_P(RelayLimitsTest, OneAddressGetsOnlyItsShareOfConnectionsAndOfTheConnectRate) {
    ASSERT_TRUE(EnetLibrary::Ensure());
    const LimitCase& c = GetParam();
    std::vector<std::unique_ptr<RawPeer>> peers;
    // All five begin to connect before the relay is next polled, so the limits are tested by a
    // burst and not by one arrival after another.
    for (int i = 0; i < 5; ++i) peers.push_back(std::make_unique<RawPeer>(server.port()));
    pumps = {[&] {
        for (auto& p : peers) p->Service();
    }};
    auto settled = [&] {
        int admitted = 0, refused = 0;
        for (auto& p : peers) {
            // A peer counts as admitted only while it is connected and not dropped, so one that
            // was let in for a moment and then sent away counts as refused.
            admitted += p->connected && !p->dropped;
            refused += p->dropped;
        }
        return std::pair{admitted, refused};
    };
    EXPECT_TRUE(Until([&] { return settled().second == 5 - c.admitted; }));
    // The wait above ends as soon as enough peers are refused. This extra time would reveal a
    // further refusal, and it lets the admitted ones finish connecting before both numbers are
    // compared.
    Until([] { return false; }, 200);  // nobody else is refused later
    EXPECT_EQ(settled(), (std::pair{c.admitted, 5 - c.admitted}));
    for (auto& p : peers) {
        if (p->dropped) {
            EXPECT_EQ(p->dropData, c.refusal);
        }
    }
    EXPECT_EQ(server.stats().peers, std::uint64_t(c.admitted));
    // The relay has two counters for refusals. The sum covers both cases, whichever counter a
    // limit adds to.
    EXPECT_EQ(server.refusedPeers() + server.refusedConnects(), std::uint64_t(5 - c.admitted));
    // Without a limit on simultaneous connections there is no place to free, so the rest applies
    // only to the first case.
    if (c.limits.maxPeers == 0) return;
    // A place that frees up can be taken again.
    for (auto& p : peers) {
        if (p->connected && !p->dropped) {
            // This only queues the goodbye. The hook above still services the peers and carries it
            // out, and the relay's count then falls from 3 to 2.
            enet_peer_disconnect(p->peer, 0);
            break;
        }
    }
    EXPECT_TRUE(Until([&] { return server.stats().peers == std::uint64_t(c.admitted - 1); }));
    RawPeer late(server.port());
    pumps.push_back([&] { late.Service(); });
    // The newcomer brings the count back to 3. Waiting for both conditions makes sure that the
    // relay and the peer agree.
    EXPECT_TRUE(Until([&] { return late.connected && server.stats().peers == std::uint64_t(c.admitted); }));
    EXPECT_FALSE(late.dropped);
    // The hooks refer to peers and late, which end with this function.
    pumps.clear();
}

// The first case allows three connections at once, so two of five are refused with the number 1.
// The second sets maxPeers to 0 and lets two in, so three are refused with the number 2.
INSTANTIATE_TEST_SUITE_P(Limits, RelayLimitsTest,
                         ::testing::Values(LimitCase{"connections at once", {3, 0, 20}, 3, 1},
                                           LimitCase{"connect rate", {0, 0.5, 2}, 2, 2}),
                         [](const auto& info) {
                             // A test name may not contain spaces, as the case names do, so it is
                             // chosen by maxPeers: 3 gives ConnectionsAtOnce and 0 gives
                             // ConnectRate.
                             return std::string(info.param.limits.maxPeers > 0 ? "ConnectionsAtOnce"
                                                                               : "ConnectRate");
                         });

TEST_F(RelayUdpTest, ReliableEventsArriveOnceAndInOrderThroughLossDuplicationAndJitter) {
    const std::uint32_t seed = 20240611;
    SCOPED_TRACE("proxy seed " + std::to_string(seed));
    // Each client has a proxy of its own with a different seed, so the two paths do not lose the
    // same datagrams. A fifth is lost, a tenth of the rest is doubled, and each copy is held back
    // for 5 to 20 ms.
    LossyProxy toSender(server.port(), {0.2, 0.1, 5, 15}, seed);
    LossyProxy toReceiver(server.port(), {0.2, 0.1, 5, 15}, seed + 1);
    pumps.push_back([&] { toSender.Pump(); });
    pumps.push_back([&] { toReceiver.Pump(); });
    Member& sender = Add("1.0", toSender.port());
    // Add does not check the connection itself, and through this proxy the handshake suffers
    // losses as well.
    ASSERT_TRUE(sender.client->IsConnected());
    sender.client->CreateRoom("lossy", {});
    ASSERT_TRUE(Until([&] { return sender.client->InRoom(); }, 10000));
    Member& receiver = Add("1.0", toReceiver.port());
    receiver.client->JoinRoom("lossy");
    ASSERT_TRUE(Until([&] { return receiver.client->InRoom(); }, 10000));

    const int count = 300;
    for (int i = 0; i < count; ++i) {
        sender.client->RaiseEvent(100, Value(std::int32_t{i}), {ReceiverGroup::Others, {}});
        // Runs at i = 0, 20, 40 up to 280, so fifteen short pauses split the 300 events into
        // groups.
        if (i % 20 == 0) Until([] { return false; }, 5);  // spread over time so jitter reorders datagrams
    }
    // The long deadline allows for lost datagrams that ENet has to send again, some of them more
    // than once.
    ASSERT_TRUE(Until([&] { return receiver.rec.events.size() >= count; }, 20000))
        << receiver.rec.events.size();
    Until([] { return false; }, 200);  // a little longer: any duplicate would show now
    ASSERT_EQ(receiver.rec.events.size(), static_cast<std::size_t>(count));
    // The value equals the position, so one comparison finds a missing, repeated or misplaced
    // event.
    for (int i = 0; i < count; ++i) EXPECT_EQ(receiver.rec.events[i].content, Value(std::int32_t{i})) << i;
    // Shows that the proxies really lost and doubled something; otherwise the test could pass on
    // an undisturbed connection.
    EXPECT_GT(toSender.dropped() + toReceiver.dropped(), 0u);
    EXPECT_GT(toSender.duplicated() + toReceiver.duplicated(), 0u);
}

#ifdef KESTREL_RELAY_BINARY
// GET path on 127.0.0.1:port over a plain socket; the whole answer, head and body.
std::string HttpGet(int port, const std::string& path) {
    // Returns an empty string if the connection or the sending fails, so a caller may simply try
    // again. The header Connection: close asks the server to end the connection after its answer,
    // and that end is what stops the reading loop.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
        if (send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
            char buf[4096];
            ssize_t n;
            while ((n = recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return answer;
}

// The relay started from a config file: it prints where it listens and where its metrics are,
// serves them, and on SIGTERM sends its clients away with the stopping mark and exits 0.
TEST(RelayProcess, RunsFromAConfigFileServesMetricsAndSendsClientsAwayOnSigterm) {
    // mkdtemp writes the name it has chosen over the X characters, so this must be an array that
    // can be changed and not a string literal.
    char dir[] = "/tmp/kestrel-relay-config-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string config = std::string(dir) + "/relay.toml";
    {
        std::ofstream f(config);
        // Both ports are 0, so the system picks them and the test learns them from the relay's
        // output.
        f << "host = \"127.0.0.1\"\nport = 0\nstats-interval = 0\nmetrics = \"127.0.0.1:0\"\n"
             "stop-grace-ms = 3000\n";
    }
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child's standard output now goes into the pipe, which its parent reads line by line.
        dup2(out[1], 1);
        close(out[0]);
        execl(KESTREL_RELAY_BINARY, KESTREL_RELAY_BINARY, "--config", config.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if the program could not be started. _exit leaves without running the test
        // process's cleanup a second time, and the parent then sees the output end without a line.
        _exit(127);
    }
    // The parent must close its copy of the writing end. Otherwise reading up to the end of the
    // output, as done after SIGTERM, would never finish, even with the relay gone.
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    char line[256] = {};
    // Blocks until the relay has printed its first line, which also means that the port is known
    // before anyone connects.
    ASSERT_NE(fgets(line, sizeof(line), in), nullptr);
    std::string first(line);
    const std::string prefix = "kestrel-relay: listening on udp://127.0.0.1:";
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    // The number after the prefix is parsed up to the first character that is not a digit.
    const int port = std::stoi(first.substr(prefix.size()));
    ASSERT_GT(port, 0);
    ASSERT_NE(fgets(line, sizeof(line), in), nullptr);
    const std::string second(line);
    const std::string metricsPrefix = "kestrel-relay: metrics on http://127.0.0.1:";
    ASSERT_EQ(second.rfind(metricsPrefix, 0), 0u) << second;
    const int metricsPort = std::stoi(second.substr(metricsPrefix.size()));

    // The relay runs in another process, so ENet has to be ready in this one, and the loop below
    // services only the peer.
    EnetLibrary::Ensure();
    RawPeer peer(static_cast<std::uint16_t>(port));
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!peer.connected && Clock::now() < deadline) peer.Service();
    ASSERT_TRUE(peer.connected);

    // The page is republished twice a second: wait until it shows the peer.
    std::string page;
    deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        page = HttpGet(metricsPort, "/metrics");
        // The line breaks on both sides make it a match of the whole line, so a count such as 10
        // does not pass for 1.
        if (page.find("\nkestrel_relay_peers 1\n") != std::string::npos) break;
        // The peer has to be serviced while the page is awaited, or it would stop answering the
        // relay and could be timed out.
        peer.Service();
    }
    EXPECT_NE(page.find("HTTP/1.1 200"), std::string::npos) << page;
    EXPECT_NE(page.find("text/plain"), std::string::npos) << page;
    for (const char* want : {"\nkestrel_relay_peers 1\n", "# TYPE kestrel_relay_messages_in_total counter",
                             "kestrel_relay_tick_seconds_bucket{le=\"+Inf\"} ", "kestrel_relay_drops_total 0",
                             "# TYPE kestrel_relay_frames_out_total counter"})
        EXPECT_NE(page.find(want), std::string::npos) << want << "\n" << page;
    EXPECT_NE(HttpGet(metricsPort, "/elsewhere").find("HTTP/1.1 404"), std::string::npos);

    // Sent while the peer is still connected, so the relay has exactly one client to send away.
    kill(pid, SIGTERM);
    // Acknowledge the relay's goodbye while it waits for it.
    deadline = Clock::now() + std::chrono::seconds(5);
    while (!peer.dropped && Clock::now() < deadline) peer.Service();
    EXPECT_TRUE(peer.dropped);
    // This number tells the client that the relay is stopping, as opposed to a refusal or a lost
    // connection.
    EXPECT_EQ(peer.dropData, EnetClientTransport::kRelayStoppingData);
    // Collects the rest of the output until the relay closes its end of the pipe, which happens
    // when it exits.
    std::string rest;
    while (fgets(line, sizeof(line), in)) rest += line;
    fclose(in);
    int status = 0;
    // Collects the child's exit status. A relay killed by the signal would fail WIFEXITED, so it
    // must have caught SIGTERM and ended by itself.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The single client is the raw peer, which acknowledged because it was serviced after the
    // signal.
    EXPECT_NE(rest.find("sent 1 clients away, 0 did not acknowledge"), std::string::npos) << rest;
    EXPECT_NE(rest.find("stopped; stats"), std::string::npos) << rest;
    std::filesystem::remove_all(dir);
}

TEST(RelayProcess, RefusesAnUnknownOptionInItsConfigFile) {
    char dir[] = "/tmp/kestrel-relay-config-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string config = std::string(dir) + "/bad.toml";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the relay reads it.
    std::ofstream(config) << "no_such_option = 3\n";
    // The redirection brings error output into the same pipe, as popen would pass on standard
    // output only.
    const std::string command = std::string(KESTREL_RELAY_BINARY) + " --config " + config + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) output += buf;
    // pclose waits for the command and gives its status. The exit code must not be 0, and the
    // message must name the option that was refused.
    const int status = pclose(p);
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(output.find("no_such_option"), std::string::npos) << output;
    std::filesystem::remove_all(dir);
}
#endif

}  // namespace
}  // namespace kestrel::test
