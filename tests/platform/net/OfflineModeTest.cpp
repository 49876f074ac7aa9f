/*
 * Checks that an offline client behaves as the only player and master of a room while its
 * transport carries nothing. Calls leave their callbacks waiting and Service delivers them, so the
 * test calls Service(0) before it looks at the results. A listener notes the callbacks in order, a
 * transport fails the test when it is used, and a plain struct receives the remote calls.
 */
#include "platform/base/Log.h"
#include "platform/net/RealtimeClient.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// State callbacks become single words in one list, so a single comparison at the end checks both
// which came and in what order. Events are kept whole, because their code and sender are checked.
class Log_ : public IRealtimeListener {
public:
    std::vector<std::string> seen;
    std::vector<EventData> events;
    void OnConnectedToMaster() override { seen.push_back("connected"); }
    void OnJoinedLobby() override { seen.push_back("lobby"); }
    void OnCreatedRoom() override { seen.push_back("created"); }
    void OnJoinedRoom() override { seen.push_back("joined"); }
    void OnLeftRoom() override { seen.push_back("left"); }
    void OnDisconnected(const std::string&) override { seen.push_back("disconnected"); }
    void OnRoomPropertiesUpdate(const Properties&) override { seen.push_back("roomProps"); }
    void OnPlayerPropertiesUpdate(const Player&, const Properties&) override { seen.push_back("playerProps"); }
    void OnEvent(const EventData& e) override { events.push_back(e); }
};

// A plain struct without a base class: a registered member function and a target pointer are
// enough to receive calls.
struct Character {
    std::vector<std::int16_t> damage;
    void ReceivedDamageRPC(std::int16_t d) { damage.push_back(d); }
};

// A transport that fails the test if anything is sent.
class NoTraffic : public IClientTransport {
public:
    // ADD_FAILURE marks the test as failed but does not leave the function, so a value still has
    // to be returned.
    bool Connect(const std::string&, std::uint16_t) override { ADD_FAILURE() << "connect"; return false; }
    // Disconnect and Service put nothing on the wire, so the client may call them offline without
    // failing the test.
    void Disconnect() override {}
    bool Send(std::span<const std::uint8_t>, bool) override { ADD_FAILURE() << "send"; return false; }
    void Service(const Handler&, int) override {}
};

TEST(OfflineMode, TheClientIsAloneAndMasterAndNothingIsSent) {
    RealtimeClient client(std::make_unique<NoTraffic>());
    Log_ log;
    client.AddListener(&log);
    // Set before there is a room: the client has to keep the properties and give them to its
    // player on joining, where they are read back below.
    client.SetLocalPlayerProperties({{"HeroType", Value(std::uint8_t{2})}});
    ASSERT_TRUE(client.SetOfflineMode(true));
    EXPECT_TRUE(log.seen.empty());  // callbacks wait for Service
    client.Service(0);
    EXPECT_TRUE(client.IsConnected());
    ASSERT_TRUE(client.JoinRandomRoom("C0 = 1", 15));
    client.Service(0);
    ASSERT_TRUE(client.InRoom());
    EXPECT_TRUE(client.isMasterClient());
    EXPECT_EQ(client.localActorNumber(), 1);
    EXPECT_EQ(client.currentRoom()->playerCount(), 1);
    EXPECT_EQ(client.currentRoom()->GetPlayer(1)->customProperties.at("HeroType"), Value(std::uint8_t{2}));
    EXPECT_EQ(client.AllocateViewId(), 1001);

    // The one player is also the master, so All and MasterClient reach it, while Others reaches
    // nobody. Of the three events only 100 and 102 arrive.
    client.RaiseEvent(100, Value(std::uint8_t{1}), {ReceiverGroup::All, {}});
    client.RaiseEvent(101, Value(std::uint8_t{2}), {ReceiverGroup::Others, {}});
    client.RaiseEvent(102, Value(std::uint8_t{3}), {ReceiverGroup::MasterClient, {}});
    Character hero;
    client.rpcs().Register("ReceivedDamageRPC", &Character::ReceivedDamageRPC);
    // The target is registered by address and not copied, so hero must outlive the calls made to
    // it.
    client.AddRpcTarget(1001, &hero);
    // The same rule holds for remote calls: the 5 for Others goes nowhere and only the 9 for the
    // master is recorded.
    client.Rpc(1001, "ReceivedDamageRPC", ReceiverGroup::Others, std::int16_t{5});
    client.Rpc(1001, "ReceivedDamageRPC", ReceiverGroup::MasterClient, std::int16_t{9});
    client.SetRoomProperties({{"C0", Value(std::int32_t{1})}});
    client.SetLocalPlayerProperties({{"HeroLevel", Value(std::uint8_t{4})}});
    client.Service(0);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].code, 100);
    EXPECT_EQ(log.events[1].code, 102);
    EXPECT_EQ(log.events[0].sender, 1);
    EXPECT_EQ(hero.damage, (std::vector<std::int16_t>{9}));
    EXPECT_EQ(client.currentRoom()->customProperties.at("C0"), Value(std::int32_t{1}));
    // Changed inside the room this time, and the player in the room has the new property after
    // Service.
    EXPECT_EQ(client.currentRoom()->GetPlayer(1)->customProperties.at("HeroLevel"), Value(std::uint8_t{4}));

    client.LeaveRoom();
    client.Service(0);
    EXPECT_FALSE(client.InRoom());
    client.Disconnect();
    client.Service(0);
    // There is no lobby or created entry: joining offline reports only the join. The two property
    // entries follow the order of the calls.
    EXPECT_EQ(log.seen, (std::vector<std::string>{"connected", "joined", "roomProps", "playerProps", "left",
                                                  "disconnected"}));
    // Allowed again, because the client has disconnected and Service has run since.
    EXPECT_TRUE(client.SetOfflineMode(false));
}

TEST(OfflineMode, CanOnlyBeSwitchedWhileDisconnected) {
    // Built without a transport, which offline mode does not need.
    RealtimeClient client;
    ASSERT_TRUE(client.SetOfflineMode(true));
    // Completes the offline connection, so the switch below meets a connected client.
    client.Service(0);
    LogCapture capture;
    EXPECT_FALSE(client.SetOfflineMode(false));
    EXPECT_TRUE(capture.Contains("only change while disconnected"));
    // A refused switch leaves the mode as it was.
    EXPECT_TRUE(client.offlineMode());
}

}  // namespace
}  // namespace kestrel::test
