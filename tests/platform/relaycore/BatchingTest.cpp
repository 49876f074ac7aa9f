// What the relay sends each peer: its frames, what waits for the room's send tick, and what
// goes through a lossy network.
#include "platform/net/Frame.h"
#include "platform/net/IClientTransport.h"
#include "platform/net/RealtimeClient.h"
#include "platform/net/ValueCodec.h"
#include "platform/relaycore/LoopbackRelay.h"
#include "platform/relaycore/RelayCore.h"
#include "support/Framed.h"
#include "support/LogGuards.h"
#include "support/RealtimeRecorder.h"

#include <gtest/gtest.h>

#include <map>

namespace kestrel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A core with peers 1..n in room "r" (1 the creator); every frame it sends is kept per peer.
struct Core {
    struct Sent {
        Bytes bytes;
        bool reliable;
        std::int64_t at;
    };
    explicit Core(int members, relay::RelayConfig config = {}) {
        relay::RelaySink sink;
        sink.send = [this](std::span<const relay::PeerId> to, std::span<const std::uint8_t> b,
                           bool reliable) {
            for (auto id : to) sent[id].push_back({Bytes(b.begin(), b.end()), reliable, now});
        };
        sink.disconnect = [](relay::PeerId) {};
        core = std::make_unique<relay::RelayCore>(config, sink);
        for (relay::PeerId p = 1; p <= static_cast<relay::PeerId>(members); ++p) {
            core->OnConnected(p, now);
            Send(p, Framed(Message(OpCode::Connect)
                               .Set(ParamKey::ProtocolVersion, kProtocolVersion)
                               .Set(ParamKey::AppVersion, std::string("1.0"))));
            Send(p, Framed(Message(p == 1 ? OpCode::CreateRoom : OpCode::JoinRoom)
                               .Set(ParamKey::RoomName, std::string("r"))));
        }
        sent.clear();
    }
    void Send(relay::PeerId p, const Bytes& b) { core->OnReceive(p, b, now); }
    void Update(relay::PeerId p, std::int32_t view, std::int64_t at, const Bytes& data) {
        FrameWriter w;
        w.Update(view, at, data);
        Send(p, Bytes(w.bytes().begin(), w.bytes().end()));
    }
    // The StreamData records `to` received, in order.
    std::vector<FrameStream> Streams(relay::PeerId to, std::vector<Bytes>& keep) const {
        std::vector<FrameStream> out;
        auto it = sent.find(to);
        if (it == sent.end()) return out;
        for (const auto& s : it->second) {
            FrameReader r(s.bytes);
            FrameReader::Record rec;
            while (r.Next(rec)) {
                if (rec.kind != FrameRecord::StreamData) continue;
                keep.emplace_back(rec.stream.data.begin(), rec.stream.data.end());
                FrameStream copy = rec.stream;
                copy.data = keep.back();
                out.push_back(copy);
            }
            EXPECT_FALSE(r.failed());
        }
        return out;
    }
    std::unique_ptr<relay::RelayCore> core;
    std::map<relay::PeerId, std::vector<Sent>> sent;
    std::int64_t now = 0;
};

TEST(Batching, AnUpdateThatMissedItsTickGoesWithTheNextOneOfItsViewAndAThirdReplacesTheNewer) {
    Core c(2);
    const relay::Room* room = c.core->FindRoom("1.0", "r");
    ASSERT_NE(room, nullptr);
    const std::int64_t tick = room->nextSendMs;
    const std::int64_t interval = c.core->sendIntervalMs();
    // Sent for the tick before, it came just after it; the next one of the view, sent an
    // interval later, comes before this tick.
    c.now = tick - interval + 2;
    c.Update(2, 2001, 1000, Bytes{0x62, 1});
    c.now = tick - 3;
    c.Update(2, 2001, 1000 + interval, Bytes{0x62, 2});
    c.core->Flush(tick);
    std::vector<Bytes> keep;
    auto got = c.Streams(1, keep);
    ASSERT_EQ(got.size(), 2u) << "both, the late one first";
    EXPECT_EQ(Bytes(got[0].data.begin(), got[0].data.end()), (Bytes{0x62, 1}));
    EXPECT_EQ(Bytes(got[1].data.begin(), got[1].data.end()), (Bytes{0x62, 2}));
    EXPECT_EQ(c.core->stats().updatesLate, 1u);
    EXPECT_EQ(c.core->stats().updatesReplaced, 0u);

    // Three within one interval, each a whole interval apart (the relay fell behind): the late
    // one and the newest go, the middle one is replaced.
    c.sent.clear();
    c.now = tick + 1;
    for (int k = 0; k < 3; ++k)
        c.Update(2, 2001, 1000 + (2 + k) * interval, Bytes{0x62, static_cast<std::uint8_t>(3 + k)});
    c.core->Flush(tick + interval);
    keep.clear();
    got = c.Streams(1, keep);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].data[1], 3);
    EXPECT_EQ(got[1].data[1], 5);
    EXPECT_EQ(c.core->stats().updatesReplaced, 1u);
}

TEST(Batching, UpdatesWaitForTheRoomTickThenGoNewestPerViewInOneFrameCopiedAsTheyCame) {
    Core c(3);
    const relay::Room* room = c.core->FindRoom("1.0", "r");
    ASSERT_NE(room, nullptr);
    const std::int64_t tick = room->nextSendMs;
    ASSERT_GT(tick, c.now);
    ASSERT_LE(tick - c.now, c.core->sendIntervalMs());
    // Data the relay must not judge: not a valid value at all.
    const Bytes garbage{0xFF, 0xEE, 0xDD};
    c.now = tick - 5;
    c.Update(2, 2001, 10, Bytes{0x62, 1});
    c.Update(2, 2001, 20, Bytes{0x62, 2});  // replaces the first
    c.Update(2, 2002, 20, garbage);
    c.Update(3, 3001, 30, Bytes{0x62, 3});
    c.core->Flush(c.now);
    EXPECT_TRUE(c.sent.empty()) << "nothing goes before the tick";

    c.now = tick;
    c.core->Flush(c.now);
    ASSERT_EQ(c.sent[1].size(), 1u) << "one frame for the receiver";
    EXPECT_FALSE(c.sent[1][0].reliable);
    std::vector<Bytes> keep;
    auto got = c.Streams(1, keep);
    ASSERT_EQ(got.size(), 3u);
    std::map<std::pair<int, int>, std::pair<std::int64_t, Bytes>> byView;
    for (const auto& s : got) byView[{s.sender, s.view}] = {s.sent, Bytes(s.data.begin(), s.data.end())};
    EXPECT_EQ(byView.at({2, 2001}), std::make_pair(std::int64_t{20}, Bytes{0x62, 2}));
    EXPECT_EQ(byView.at({2, 2002}), std::make_pair(std::int64_t{20}, garbage));
    EXPECT_EQ(byView.at({3, 3001}), std::make_pair(std::int64_t{30}, Bytes{0x62, 3}));
    EXPECT_EQ(c.core->stats().updatesReplaced, 1u + 1u) << "one replaced for each of its two receivers";
    // Peer 2 gets only peer 3's update: nobody receives their own.
    keep.clear();
    auto toTwo = c.Streams(2, keep);
    ASSERT_EQ(toTwo.size(), 1u);
    EXPECT_EQ(toTwo[0].sender, 3);

    // The next tick has nothing left to send; the one after sends what came between.
    c.sent.clear();
    c.now = tick + c.core->sendIntervalMs() - 1;
    c.Update(3, 3001, 40, Bytes{0x62, 4});
    c.core->Flush(c.now);
    EXPECT_TRUE(c.sent.empty());
    c.now = tick + c.core->sendIntervalMs();
    c.core->Flush(c.now);
    keep.clear();
    got = c.Streams(1, keep);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sent, 40);
}

TEST(Batching, ARepliedMessageGoesAtOnceAndTakesTheWaitingUpdatesAlong) {
    Core c(2);
    const std::int64_t tick = c.core->FindRoom("1.0", "r")->nextSendMs;
    c.now = tick - 50;
    c.Update(2, 2001, 1, Bytes{0x62, 9});
    FrameWriter w;
    w.Event(7, 1, {}, Bytes{0x62, 5});  // reliable, to the others
    c.Send(2, Bytes(w.bytes().begin(), w.bytes().end()));
    // Sent when the core is done with the datagram: the event reliable, the update beside it.
    ASSERT_EQ(c.sent[1].size(), 2u);
    EXPECT_TRUE(c.sent[1][0].reliable);
    FrameReader r(c.sent[1][0].bytes);
    FrameReader::Record rec;
    ASSERT_TRUE(r.Next(rec));
    ASSERT_EQ(rec.kind, FrameRecord::EventData);
    EXPECT_EQ(rec.eventData.sender, 2);
    EXPECT_EQ(rec.eventData.code, 7);
    EXPECT_EQ(Bytes(rec.eventData.data.begin(), rec.eventData.data.end()), (Bytes{0x62, 5}));
    std::vector<Bytes> keep;
    EXPECT_EQ(c.Streams(1, keep).size(), 1u);
    c.sent.clear();
    c.now = tick;
    c.core->Flush(c.now);
    EXPECT_TRUE(c.sent.empty()) << "the update went once";
}

TEST(Batching, AnEventWaitsForItsReceiversTickOnlyAsLongAsAllowed) {
    relay::RelayConfig config;
    config.eventWaitMs = 10;
    Core c(2, config);
    c.core->SetDeferredFlush(true);
    const std::int64_t tick = c.core->FindRoom("1.0", "r")->nextSendMs;
    FrameWriter w;
    w.Event(7, 1, {}, Bytes{0x62, 5});
    const Bytes event(w.bytes().begin(), w.bytes().end());
    struct Case {
        std::int64_t arrives, leaves;
    };
    const std::int64_t interval = c.core->sendIntervalMs();
    // Near the tick it goes with the tick; far from it, when its wait is over.
    for (const Case tc : {Case{tick - 5, tick}, Case{tick + interval - 60, tick + interval - 50}}) {
        c.sent.clear();
        c.now = tc.arrives;
        c.Send(2, event);
        for (std::int64_t t = tc.arrives; t <= tc.leaves; ++t) {
            EXPECT_GE(c.core->NextSendMs(t), t);
            EXPECT_LE(c.core->NextSendMs(t), tc.leaves) << "the transport is told to come back in time";
            c.now = t;
            c.core->Flush(t);
            EXPECT_EQ(c.sent[1].size(), t < tc.leaves ? 0u : 1u) << "at " << t - tc.arrives << " ms";
        }
    }
}

TEST(Batching, AClientOfTheUnframedProtocolIsToldInItsOwnFormat) {
    ScopedLogOutput quiet(false);
    Core c(1);
    c.core->OnConnected(9, c.now);
    c.Send(9, Message(OpCode::Connect)
                  .Set(ParamKey::ProtocolVersion, std::uint8_t{1})
                  .Set(ParamKey::AppVersion, std::string("1.0"))
                  .Encode());
    ASSERT_EQ(c.sent[9].size(), 2u);
    auto error = Message::Decode(c.sent[9][0].bytes);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->op(), OpCode::Error);
    EXPECT_EQ(error->GetOr(ParamKey::ErrorCode, std::int32_t{0}),
              std::optional<std::int32_t>(static_cast<std::int32_t>(ErrorCode::VersionMismatch)));
    auto bye = Message::Decode(c.sent[9][1].bytes);
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->op(), OpCode::Disconnecting);
    std::string reason;
    ASSERT_TRUE(bye->Get(ParamKey::Reason, reason));
    EXPECT_NE(reason.find("relay protocol 1 is not supported"), std::string::npos) << reason;
    EXPECT_FALSE(c.core->HasPeer(9));
    EXPECT_EQ(c.core->stats().malformed, 0u) << "an old client is refused, not counted as hostile";
}

// A transport to a relay of the unframed protocol: it connects and answers with one plain message.
class OldRelay : public IClientTransport {
public:
    bool Connect(const std::string&, std::uint16_t) override { return connecting_ = true; }
    void Disconnect() override { closed_ = true; }
    bool Send(std::span<const std::uint8_t> bytes, bool) override {
        sent.emplace_back(bytes.begin(), bytes.end());
        return true;
    }
    void Service(const Handler& handler, int) override {
        if (connecting_) {
            connecting_ = false;
            handler(TransportEvent::Connected, {});
            return;
        }
        if (!sent.empty() && !answered_) {
            answered_ = true;
            auto bye = Message(OpCode::Disconnecting)
                           .Set(ParamKey::Reason, std::string("unexpected message"))
                           .Encode();
            handler(TransportEvent::Received, bye);
            return;
        }
        if (closed_ && !reported_) {
            reported_ = true;
            handler(TransportEvent::Disconnected, {});
        }
    }
    std::vector<Bytes> sent;

private:
    bool connecting_ = false, answered_ = false, closed_ = false, reported_ = false;
};

TEST(Batching, AClientTalkingToAnUnframedRelayGoesWithAClearReason) {
    ScopedLogOutput quiet(false);
    auto transport = std::make_unique<OldRelay>();
    OldRelay* old = transport.get();
    RealtimeClient client(std::move(transport));
    Recorder rec;
    client.AddListener(&rec);
    ASSERT_TRUE(client.Connect("old", 1, 0));
    for (int i = 0; i < 5; ++i) client.Service(i);
    ASSERT_FALSE(old->sent.empty());
    EXPECT_EQ(old->sent[0][0], kFrameVersion) << "the greeting goes framed";
    EXPECT_EQ(client.state(), ClientState::Disconnected);
    EXPECT_NE(client.disconnectReason().find("older protocol"), std::string::npos)
        << client.disconnectReason();
    EXPECT_NE(client.disconnectReason().find("unexpected message"), std::string::npos);
}

// Two clients through the loopback relay under loss, duplication and jitter, in 10 ms frames.
TEST(Batching, ReliableEventsKeepTheirOrderAndArriveOnceWhileUpdatesKeepOnlyTheNewest) {
    ScopedLogOutput quiet(false);
    NetworkConditions bad;
    bad.latencyMs = 20;
    bad.jitterMs = 15;
    bad.lossPercent = 20;
    bad.duplicatePercent = 10;
    auto relay = relay::LoopbackRelay::Create({}, 7);
    RealtimeClient a(relay->NewTransport(bad)), b(relay->NewTransport(bad));
    Recorder ra, rb;
    a.AddListener(&ra);
    b.AddListener(&rb);
    std::int64_t now = 0;
    auto frame = [&] {
        now += 10;
        a.Service(now);
        b.Service(now);
    };
    auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) frame();
        return done();
    };
    a.Connect("l", 0, now);
    b.Connect("l", 0, now);
    ASSERT_TRUE(until([&] { return a.IsConnected() && b.IsConnected(); }));
    a.CreateRoom("r", {});
    ASSERT_TRUE(until([&] { return a.InRoom(); }));
    b.JoinRoom("r");
    ASSERT_TRUE(until([&] { return b.InRoom() && a.currentRoom()->playerCount() == 2; }));

    // Several events a frame, so frames carry many records each way.
    const int kEvents = 300;
    int raised = 0;
    for (int f = 0; f < 200; ++f) {
        for (int k = 0; k < 3 && raised < kEvents; ++k)
            ASSERT_TRUE(
                a.RaiseEvent(42, Value(static_cast<std::int32_t>(raised++)), {ReceiverGroup::Others, {}}));
        frame();
    }
    ASSERT_TRUE(until([&] { return rb.events.size() >= static_cast<std::size_t>(kEvents); }));
    for (int i = 0; i < 100; ++i) frame();  // duplicates, if any, would show up by now
    ASSERT_EQ(rb.events.size(), static_cast<std::size_t>(kEvents));
    for (int i = 0; i < kEvents; ++i) {
        std::int32_t v = -1;
        ASSERT_TRUE(FromValue(rb.events[static_cast<std::size_t>(i)].content, v));
        EXPECT_EQ(v, i) << "in order, each once";
    }

    // a writes five times a tick: only the newest of each tick goes on.
    a.SetSendRate(50);
    int written = 0;
    std::vector<int> read;
    a.SetObserved(
        1001, [&](NetworkStream& s) { s.SendNext(static_cast<std::int32_t>(++written)); }, nullptr);
    b.SetObserved(1001, nullptr, [&](NetworkStream& s) {
        std::int32_t v = 0;
        ASSERT_TRUE(s.ReceiveNext(v));
        read.push_back(v);
    });
    for (int i = 0; i < 300; ++i) frame();  // 3 s: 30 ticks
    EXPECT_NEAR(written, 150, 3);
    ASSERT_GT(read.size(), 10u) << "a fifth lost on each leg, the rest of one a tick arrive";
    EXPECT_LE(read.size(), 31u);
    // Of about 120 that reach the relay, one a tick goes on.
    EXPECT_GT(relay->core().stats().updatesReplaced, 60u);
    // The network may duplicate one, never bring an older one after a newer.
    for (std::size_t i = 1; i < read.size(); ++i) EXPECT_GE(read[i], read[i - 1]);
}

}  // namespace
}  // namespace kestrel::test
