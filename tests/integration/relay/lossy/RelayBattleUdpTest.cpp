// Whole battles through the real relay on UDP and a bad network in real time: 10 % loss each
// way and 100 ± 50 ms of delay between every client and the relay. Kept short with a short
// start phase, few characters and a battle clock eight times faster than real time (so the
// delays count eight times as much in battle time).
#include "flow/BattleContent.h"
#include "flow/HeadlessBattle.h"
#include "foundation/ContentFiles.h"
#include "platform/base/Log.h"
#include "server/relay/EnetRelayServer.h"
#include "support/UdpLossProxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kestrel::test {
namespace {

// The relay on a thread of its own, as its own process would be.
class RelayThread {
public:
    explicit RelayThread(const relay::EnetRelayServer::Options& options) {
        std::string error;
        started_ = server_.Start(options, error);
        if (started_)
            thread_ = std::thread([this] {
                while (running_) server_.Poll(1);
            });
    }
    ~RelayThread() { Stop(); }
    void Stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    bool started() const { return started_; }
    std::uint16_t port() const { return server_.port(); }

private:
    relay::EnetRelayServer server_;
    bool started_ = false;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

TEST(RelayBattleUdp, BattlesThroughLossAndJitterEndValidAndTheSameSeedRunsTwiceInARow) {
    Log::SetEnabled(false);
    auto content = BattleContent::Load(ContentFiles::ResolveDir());
    relay::EnetRelayServer::Options options;
    options.port = 0;
    RelayThread relay(options);
    ASSERT_TRUE(relay.started());
    UdpLossProxy proxy("127.0.0.1", relay.port(), {10, 0, 100, 50}, 7);
    ASSERT_TRUE(proxy.ok());
    proxy.Start();

    BattleOptions battle;
    battle.seed = 3;
    battle.bots = 1;
    battle.startPhase = 24;
    battle.maxBattleSeconds = 600;
    HeadlessBattle::Relay through;
    through.port = proxy.port();
    through.clients = 2;
    through.speed = 8;  // eight game seconds per real second: the network's delays weigh eight times as much
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        auto outcome = HeadlessBattle::RunRelay(content, battle, through);
        ASSERT_EQ(outcome.status, HeadlessBattle::kOk) << outcome.problem << "\n" << outcome.document.dump();
        // (Whether each goodbye's acknowledgement made it back within the bound is chance on
        // this network; the second run finding its room name free is what counts.)
        const auto& clients = outcome.document["clients"];
        ASSERT_EQ(clients.size(), 2u);
        EXPECT_EQ(clients[0]["ranks"], clients[1]["ranks"]);
        EXPECT_EQ(clients[0]["ranks"].size(), 3u);
    }
    proxy.Stop();
    EXPECT_GT(proxy.dropped(), 0u);
    relay.Stop();
    Log::SetEnabled(true);
}

}  // namespace
}  // namespace kestrel::test
