// Members that lose their connection and rejoin, through the in-process relay in game time.
#include "platform/net/Message.h"
#include "platform/net/RealtimeClient.h"
#include "platform/relaycore/LoopbackRelay.h"
#include "support/LogGuards.h"
#include "support/RealtimeRecorder.h"

#include "support/Framed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kestrel::test {
namespace {

struct Member {
    std::unique_ptr<RealtimeClient> client;
    relay::LoopbackTransport* link = nullptr;
    Recorder rec;
};

// Clients of one relay, serviced together in 100 ms steps of game time.
class Net {
public:
    explicit Net(relay::RelayConfig config = {}) : relay_(relay::LoopbackRelay::Create(config)) {}

    Member& Add(const std::string& name) {
        auto m = std::make_unique<Member>();
        auto transport = relay_->NewTransport();
        m->link = transport.get();
        m->client = std::make_unique<RealtimeClient>(std::move(transport));
        m->client->AddListener(&m->rec);
        m->client->SetAutoRejoin(true);
        m->client->SetLocalPlayerProperties({{"DisplayName", Value(name)}});
        m->client->Connect("loopback", 0, now);
        members_.push_back(std::move(m));
        Step(100);
        return *members_.back();
    }
    // a creates `room`, the others join it.
    std::vector<Member*> Room(const std::string& room, int count) {
        std::vector<Member*> out;
        for (int i = 0; i < count; ++i) {
            Member& m = Add("P" + std::to_string(i + 1));
            if (i == 0)
                m.client->CreateRoom(room, {});
            else
                m.client->JoinRoom(room);
            Step(100);
            EXPECT_TRUE(m.client->InRoom());
            out.push_back(&m);
        }
        return out;
    }
    void Step(std::int64_t ms) {
        for (std::int64_t end = now + ms; now < end;) {
            now += 100;
            for (auto& m : members_) m->client->Service(now);
        }
    }
    bool Until(const std::function<bool()>& done, std::int64_t limitMs) {
        for (std::int64_t end = now + limitMs; now < end && !done();) Step(100);
        return done();
    }
    relay::LoopbackRelay& relay() { return *relay_; }

    std::int64_t now = 0;

private:
    std::shared_ptr<relay::LoopbackRelay> relay_;
    std::vector<std::unique_ptr<Member>> members_;
};

// A member whose network goes for a while is away (its place kept, the master role moved on
// when it was master), reconnects when the network is back and gets its place again: same
// actor, same properties, and the others see it come back.
TEST(Rejoin, AMemberLostForAWhileGetsItsPlaceBackAndTheOthersSeeItReturn) {
    ScopedLogOutput quiet(false);
    struct Case {
        const char* name;
        int lost;         // index of the member whose network goes
        int masterAfter;  // actor that is master once it is back
    };
    for (const Case c : {Case{"a member", 1, 1}, Case{"the master", 0, 2}}) {
        Net net;
        std::vector<Member*> room = net.Room("r", 3);
        Member& lost = *room[c.lost];
        Member& other = *room[c.lost == 0 ? 2 : 0];
        const int actor = lost.client->localActorNumber();
        lost.link->SetCut(true);
        const std::string away = "away " + std::to_string(actor);
        ASSERT_TRUE(net.Until([&] { return other.rec.Saw(away); }, 12000)) << c.name;
        EXPECT_EQ(other.client->currentRoom()->masterClientId, c.masterAfter) << c.name;
        EXPECT_TRUE(other.client->currentRoom()->GetPlayer(actor)->isAway) << c.name;
        // The relay told it its connection is gone: it keeps trying while the network is down.
        ASSERT_TRUE(net.Until([&] { return lost.client->IsReconnecting(); }, 2000)) << c.name;
        EXPECT_TRUE(lost.rec.Saw("interrupted")) << c.name;
        EXPECT_FALSE(lost.client->isMasterClient()) << c.name << ": away, it decides nothing";
        // Each attempt gets its time, then the next one starts.
        net.Step(12000);
        EXPECT_TRUE(lost.client->IsReconnecting()) << c.name;
        EXPECT_GE(lost.client->rejoinAttempts(), 3) << c.name;
        EXPECT_FALSE(lost.rec.Saw("disconnected")) << c.name;

        lost.link->SetCut(false);
        ASSERT_TRUE(net.Until([&] { return lost.client->InRoom(); }, 10000)) << c.name;
        EXPECT_EQ(lost.client->localActorNumber(), actor) << c.name;
        EXPECT_EQ(lost.client->rejoins(), 1) << c.name;
        EXPECT_TRUE(lost.rec.Saw("rejoined")) << c.name;
        EXPECT_EQ(std::count(lost.rec.log.begin(), lost.rec.log.end(), "joined"), 1)
            << c.name << ": a rejoin is not a new join";
        EXPECT_EQ(lost.client->currentRoom()->masterClientId, c.masterAfter) << c.name;
        EXPECT_EQ(lost.rec.Saw("master " + std::to_string(c.masterAfter)), c.lost == 0) << c.name;
        net.Step(200);
        EXPECT_TRUE(other.rec.Saw("back " + std::to_string(actor))) << c.name;
        const Player* seen = other.client->currentRoom()->GetPlayer(actor);
        ASSERT_NE(seen, nullptr) << c.name;
        EXPECT_FALSE(seen->isAway) << c.name;
        EXPECT_EQ(seen->customProperties.at("DisplayName"), Value(std::string(c.lost == 0 ? "P1" : "P2")))
            << c.name;
        EXPECT_EQ(net.relay().core().stats().rejoins, 1u) << c.name;
        EXPECT_EQ(net.relay().core().stats().away, 0u) << c.name;
        // It is a member like before: its events reach the others.
        other.rec.events.clear();
        ASSERT_TRUE(lost.client->RaiseEvent(100, Value(std::uint8_t{7}), {ReceiverGroup::Others, {}}))
            << c.name;
        net.Step(200);
        ASSERT_EQ(other.rec.events.size(), 1u) << c.name;
        EXPECT_EQ(other.rec.events[0].sender, actor) << c.name;
    }
}

// Back too late: the relay let the place go when the window passed (the others saw it leave),
// and the member stops trying and counts as disconnected.
TEST(Rejoin, AfterTheWindowTheMemberHasLeftAndStopsTrying) {
    ScopedLogOutput quiet(false);
    relay::RelayConfig config;
    config.rejoinWindowMs = 4000;
    Net net(config);
    std::vector<Member*> room = net.Room("r", 2);
    Member& lost = *room[1];
    lost.link->SetCut(true);
    ASSERT_TRUE(net.Until([&] { return room[0]->rec.Saw("away 2"); }, 12000));
    EXPECT_EQ(lost.client->rejoinWindowMs(), 4000);
    ASSERT_TRUE(net.Until([&] { return room[0]->rec.Saw("leave 2"); }, 5000));
    EXPECT_EQ(room[0]->client->currentRoom()->playerCount(), 1);
    ASSERT_TRUE(net.Until([&] { return lost.rec.Saw("disconnected"); }, 5000));
    EXPECT_NE(lost.rec.disconnectReason.find("could not rejoin"), std::string::npos)
        << lost.rec.disconnectReason;
    EXPECT_EQ(lost.client->state(), ClientState::Disconnected);
    EXPECT_EQ(lost.client->currentRoom(), nullptr);
    // A place let go is not there to take when the network comes back.
    lost.link->SetCut(false);
    net.Step(3000);
    EXPECT_FALSE(lost.client->InRoom());
    EXPECT_EQ(net.relay().core().stats().rejoins, 0u);
}

// The room lives on while only lost members are in it; the first back is its master. A
// member that said goodbye (left, or disconnected on purpose) keeps no place.
TEST(Rejoin, ARoomOfOnlyLostMembersWaitsForThemAndAGoodbyeKeepsNoPlace) {
    ScopedLogOutput quiet(false);
    Net net;
    std::vector<Member*> room = net.Room("r", 3);
    room[2]->client->Disconnect();  // on purpose: gone at once
    net.Step(200);
    EXPECT_TRUE(room[0]->rec.Saw("leave 3"));
    EXPECT_FALSE(room[0]->rec.Saw("away 3"));
    room[1]->link->SetCut(true);
    ASSERT_TRUE(net.Until([&] { return room[0]->rec.Saw("away 2"); }, 12000));
    room[0]->client->LeaveRoom();
    net.Step(200);
    const relay::Room* kept = net.relay().core().FindRoom("1.0", "r");
    ASSERT_NE(kept, nullptr) << "kept for the member that may come back";
    EXPECT_TRUE(kept->actors.empty());
    EXPECT_EQ(kept->away.size(), 1u);
    room[1]->link->SetCut(false);
    ASSERT_TRUE(net.Until([&] { return room[1]->client->InRoom(); }, 10000));
    EXPECT_TRUE(room[1]->client->isMasterClient());
    EXPECT_TRUE(room[1]->rec.Saw("leave 1")) << "what happened while away is told on return";
    room[1]->client->LeaveRoom();
    net.Step(200);
    EXPECT_EQ(net.relay().core().FindRoom("1.0", "r"), nullptr);
    EXPECT_EQ(net.relay().core().stats().rooms, 0u);
}

// Only the ticket's token gives a place back: a connection that names the actor with
// another token is refused and the place stays kept.
TEST(Rejoin, AWrongTicketIsRefusedAndThePlaceStaysKept) {
    ScopedLogOutput quiet(false);
    Net net;
    std::vector<Member*> room = net.Room("r", 2);
    room[1]->link->SetCut(true);
    ASSERT_TRUE(net.Until([&] { return room[0]->rec.Saw("away 2"); }, 12000));
    auto id = net.relay().ConnectRaw();
    net.relay().SendRaw(id, Framed(Message(OpCode::Connect)
                                       .Set(ParamKey::ProtocolVersion, kProtocolVersion)
                                       .Set(ParamKey::AppVersion, std::string("1.0"))));
    for (const Value::ByteArray& token :
         {Value::ByteArray(16, 0), Value::ByteArray(3, 1), Value::ByteArray{}}) {
        net.relay().SendRaw(id, Framed(Message(OpCode::RejoinRoom)
                                           .Set(ParamKey::RoomName, std::string("r"))
                                           .Set(ParamKey::ActorNumber, std::int32_t{2})
                                           .Set(ParamKey::RejoinToken, token)));
    }
    EXPECT_EQ(net.relay().core().stats().rejoinsRefused, 3u);
    EXPECT_EQ(net.relay().core().stats().rejoins, 0u);
    EXPECT_TRUE(net.relay().core().HasPeer(id)) << "a refusal is an answer, not a fault";
    EXPECT_EQ(net.relay().core().FindRoom("1.0", "r")->away.count(2), 1u);
    room[1]->link->SetCut(false);
    ASSERT_TRUE(net.Until([&] { return room[1]->client->InRoom(); }, 10000));
    EXPECT_EQ(room[1]->client->localActorNumber(), 2);
}

// A message larger than the relay accepts is refused by the client before it is sent, with
// the reason, and the connection stays up.
TEST(OversizedMessage, IsRefusedBeforeSendingWithTheReason) {
    ScopedLogOutput quiet(false);
    relay::RelayConfig config;
    config.maxMessageBytes = 2048;
    Net net(config);
    std::vector<Member*> room = net.Room("r", 2);
    EXPECT_EQ(room[0]->client->maxMessageBytes(), 2048u) << "told at the welcome";
    const std::uint64_t in = net.relay().core().stats().messagesIn;
    const std::uint64_t sent = room[0]->client->messagesSent();
    EXPECT_FALSE(
        room[0]->client->RaiseEvent(100, Value(std::string(4000, 'x')), {ReceiverGroup::Others, {}}));
    EXPECT_NE(room[0]->client->lastSendError().find("exceeds the relay's limit of 2048 bytes"),
              std::string::npos)
        << room[0]->client->lastSendError();
    EXPECT_EQ(room[0]->client->messagesSent(), sent);
    EXPECT_EQ(net.relay().core().stats().messagesIn, in);
    // Just under the limit goes through.
    EXPECT_TRUE(room[0]->client->RaiseEvent(100, Value(std::string(1900, 'x')), {ReceiverGroup::Others, {}}));
    EXPECT_TRUE(room[0]->client->lastSendError().empty());
    net.Step(200);
    EXPECT_EQ(room[1]->rec.events.size(), 1u);
    EXPECT_EQ(net.relay().core().stats().oversized, 0u);
    EXPECT_TRUE(room[0]->client->InRoom());
}

}  // namespace
}  // namespace kestrel::test
