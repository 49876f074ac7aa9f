// Clients through the in-process relay over a simulated network, all in game time.
#include "platform/net/RealtimeClient.h"
#include "platform/relaycore/LoopbackRelay.h"
#include "support/RealtimeRecorder.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// Two clients in one room on `relay`, both links under `conditions`; time in 10 ms frames.
struct Pair {
    // The seed goes to the relay with an empty config. The tests leave it at 1 unless they want
    // several different runs under the same conditions.
    explicit Pair(const NetworkConditions& conditions, std::uint32_t seed = 1)
        : relay(relay::LoopbackRelay::Create({}, seed)) {
        // The raw pointers have to be taken before the moves, which leave ta and tb null. The
        // clients own the transports from then on, so linkA and linkB only borrow.
        auto ta = relay->NewTransport(conditions);
        auto tb = relay->NewTransport(conditions);
        linkA = ta.get();
        linkB = tb.get();
        a = std::make_unique<RealtimeClient>(std::move(ta));
        b = std::make_unique<RealtimeClient>(std::move(tb));
        a->AddListener(&recA);
        b->AddListener(&recB);
    }
    // The clock moves first and a is serviced before b, so both clients see the same time in a
    // frame.
    void Frame() {
        now += 10;
        a->Service(now);
        b->Service(now);
    }
    // Checks `done` before each frame, so a condition that already holds costs no time. The
    // default of 1000 frames is 10 s of game time. With a condition that is always false it simply
    // runs exactly `frames` frames.
    bool Until(const std::function<bool()>& done, int frames = 1000) {
        for (int i = 0; i < frames && !done(); ++i) Frame();
        return done();
    }
    // The order fixes the roles the tests rely on: a makes the room, so it is actor 1 and master,
    // and b comes second. The last wait also asks for a's own count of two, so both sides know of
    // each other. `now` has moved on by the end, so tests take their start time after this call.
    bool Meet() {
        a->Connect("loopback", 0, now);
        b->Connect("loopback", 0, now);
        if (!Until([&] { return a->IsConnected() && b->IsConnected(); })) return false;
        a->CreateRoom("r", {});
        if (!Until([&] { return a->InRoom(); })) return false;
        b->JoinRoom("r");
        return Until([&] { return b->InRoom() && a->currentRoom()->playerCount() == 2; });
    }

    std::shared_ptr<relay::LoopbackRelay> relay;
    relay::LoopbackTransport* linkA = nullptr;
    relay::LoopbackTransport* linkB = nullptr;
    std::unique_ptr<RealtimeClient> a, b;
    Recorder recA, recB;
    std::int64_t now = 0;
};

TEST(LoopbackRelay, AnEventTakesBothLegsOfLatencyInGameTime) {
    NetworkConditions c;
    c.latencyMs = 40;
    Pair net(c);
    ASSERT_TRUE(net.Meet());
    const std::int64_t sent = net.now;
    net.a->RaiseEvent(100, Value(std::uint8_t{1}), {ReceiverGroup::Others, {}});
    ASSERT_TRUE(net.Until([&] { return !net.recB.events.empty(); }));
    // Exact equality is possible because no jitter or loss is set and 40 ms is a whole number of
    // 10 ms frames: 40 + 40 = 80.
    EXPECT_EQ(net.now - sent, 80) << "a to the relay, then the relay to b";
    EXPECT_EQ(net.b->roundTripMs(), 80);
}

TEST(LoopbackRelay, ReliableEventsArriveOnceAndInOrderThroughLossJitterAndDuplication) {
    NetworkConditions c;
    c.latencyMs = 100;
    // Events leave 10 ms apart, so 50 ms of jitter spans several of them and later ones can
    // overtake earlier ones on the way.
    c.jitterMs = 50;
    c.lossPercent = 10;
    c.duplicatePercent = 10;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        Pair net(c, seed);
        ASSERT_TRUE(net.Meet()) << "seed " << seed;
        for (int i = 0; i < 200; ++i) {
            net.a->RaiseEvent(100, Value(std::int32_t{i}), {ReceiverGroup::Others, {}});
            net.Frame();
        }
        // Waits for at least 200, so that a surplus event ends the wait too and is caught by the
        // exact count below.
        ASSERT_TRUE(net.Until([&] { return net.recB.events.size() >= 200; })) << "seed " << seed;
        net.Until([] { return false; }, 200);  // and nothing more comes
        ASSERT_EQ(net.recB.events.size(), 200u) << "seed " << seed;
        // Each event carries its own index, so one comparison shows a gap, a repeat or a swap.
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(net.recB.events[i].content, Value(std::int32_t{i})) << "seed " << seed;
    }
}

TEST(LoopbackRelay, UnreliableStreamsThinOutUnderLossButKeepComing) {
    NetworkConditions c;
    c.latencyMs = 30;
    c.lossPercent = 25;
    Pair net(c);
    ASSERT_TRUE(net.Meet());
    int written = 0, read = 0;
    net.a->SetObserved(
        1001, [&](NetworkStream& s) { s.SendNext(++written); }, nullptr);
    net.b->SetObserved(1001, nullptr, [&](NetworkStream&) { ++read; });
    net.Until([] { return false; }, 2000);  // 20 s at 10 updates a second
    EXPECT_NEAR(written, 200, 2);
    // A quarter lost on the way up, a quarter of the rest on the way down: about 56 % arrive.
    EXPECT_GT(read, written * 45 / 100);
    // With 200 written the bounds are 90 and 140, around an expected 0.75 × 0.75 × 200 = 112.
    EXPECT_LT(read, written * 70 / 100);
}

TEST(LoopbackRelay, ACutLinkIsTimedOutAndTheOtherBecomesMasterThenTheLostOneLeavesAfterTheWindow) {
    Pair net({});
    ASSERT_TRUE(net.Meet());
    net.linkA->SetCut(true);
    const std::int64_t cut = net.now;
    ASSERT_TRUE(net.Until([&] { return net.b->isMasterClient(); }, 2000));
    // Silent since its last ping, up to a second before the cut.
    const std::int64_t timeout = net.relay->core().config().peerTimeoutMs;
    EXPECT_GT(net.now - cut, timeout - RealtimeClient::kPingIntervalMs);
    // The 20 ms of slack are two frames of the test's clock.
    EXPECT_LE(net.now - cut, timeout + 20);
    EXPECT_TRUE(net.recB.Saw("away 1"));
    EXPECT_FALSE(net.recB.Saw("leave 1")) << "its place is kept for the rejoin window";
    EXPECT_EQ(net.relay->core().stats().timeouts, 1u);
    const std::int64_t away = net.now;
    // 4000 frames are 40 s, so the configured rejoin window has to be shorter than that for this
    // wait to succeed.
    ASSERT_TRUE(net.Until([&] { return net.recB.Saw("leave 1"); }, 4000));
    EXPECT_NEAR(double(net.now - away), double(net.relay->core().config().rejoinWindowMs), 150.0);
    EXPECT_EQ(net.b->currentRoom()->playerCount(), 1);
}

TEST(LoopbackRelay, AClientThatHangsUpLeavesItsRoomAtOnce) {
    Pair net({});
    ASSERT_TRUE(net.Meet());
    net.a->Disconnect();
    net.Frame();
    EXPECT_EQ(net.a->state(), ClientState::Disconnected);
    EXPECT_TRUE(net.recA.Saw("disconnected"));
    EXPECT_TRUE(net.recB.Saw("leave 1"));
    EXPECT_TRUE(net.b->isMasterClient());
    // Asks the relay itself, so the peer is shown to be gone there and not just from b's view of
    // the room.
    EXPECT_FALSE(net.relay->core().HasPeer(net.linkA->peer()));
}

}  // namespace
}  // namespace kestrel::test
