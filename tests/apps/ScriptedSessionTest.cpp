// A scripted headless session end to end: the game process on a real backend (in this process,
// on a hand-driven clock) and a real relay, the lobby's box actions run through the home screen,
// and after every action the backend's own account matches the client's mirror.
#include "support/TempDir.h"
#include "tests/integration/backend/BackendHarness.h"

#include "GameProcess.h"
#include "character/HeroTemplateConfigs.h"
#include "data/BoxConfigs.h"
#include "flow/FlowLinks.h"
#include "flow/HeadlessPlay.h"
#include "lobby/boxes/BoxScriptActions.h"
#include "lobby/boxes/BoxesLobby.h"
#include "lobby/home/LobbyMenu.h"
#include "platform/backend/DeviceIdentity.h"
#include "platform/core/World.h"
#include "server/relay/EnetRelayServer.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

TEST(ScriptedSession, ABoxCountsDownAndIsFinishedForFewerGemsAndTheBackendAgreesAfterEveryStep) {
    // The backend signs join tickets the relay checks, so the relay knows whose rank it signs.
    auto ticketKey = std::make_shared<trust::SigningKey>(trust::SigningKey::Generate());
    BackendHarness backend([&](backend::BackendConfig& config) { config.ticketKey = ticketKey; });
    relay::EnetRelayServer relayServer;
    relay::EnetRelayServer::Options relayOptions;
    relayOptions.port = 0;
    // The relay signs battle records with the key the backend trusts, so the battle is paid.
    relay::RelayTrust::Options trust;
    trust.recordKey = backend.relayKey;
    trust.ticketKeys.Add(ticketKey->PublicKeyBase64());
    trust.wallClockMs = [&backend] { return backend.clock.NowSeconds() * 1000; };  // the tickets' clock
    relayOptions.trust = std::move(trust);
    std::string error;
    ASSERT_TRUE(relayServer.Start(relayOptions, error)) << error;
    TempDir data;

    GameProcessOptions options;
    options.contentDir = ContentLoader::DefaultDir();
    options.dataDir = data.path;
    options.backendUrl = "http://127.0.0.1:" + std::to_string(backend.port);
    options.relayAddress = "127.0.0.1:" + std::to_string(relayServer.port());
    options.seed = 11;
    options.startPhase = 3;
    options.pilot = true;
    options.skipTutorial = true;  // a session about boxes; the first run has its own tests
    options.soloRooms = true;
    options.flow.buildMenu =
        LobbyMenu::Builder(HeroTemplateConfigs::Load(options.contentDir).heroes, BoxesLobby::Configure);
    int code = 0;
    auto process = GameProcess::Open(options, error, code);
    ASSERT_TRUE(process) << error;
    World& world = process->world();
    LobbyMenu::UseLobbyDialogs(world);
    FlowLinks::Of(world).wallClockSeconds = [&backend] { return backend.clock.NowSeconds(); };

    // The battle's box lands in slot 1 (the first account's box waits, ready, in slot 0).
    const std::string script =
        "battle\nstart-countdown 1\nstart-countdown 0\nwait 600\nopen-box 1 gems\nopen-box 0\n"
        "open-box 2\n";
    HeadlessPlay::Options play;
    play.speed = 0;
    play.script = PlayScript::Parse(script, error);
    ASSERT_TRUE(error.empty()) << error;
    auto actions = std::make_shared<ScriptActions>();
    BoxScriptActions::Register(*actions);
    play.actions = actions;
    play.passTime = [&backend](double seconds) { backend.clock.Advance(static_cast<std::int64_t>(seconds)); };

    // The backend's account, read by a second sign-in of the same device.
    auto device = DeviceIdentity::LoadOrCreate(process->playerFolder());
    ASSERT_TRUE(device);
    BackendClient reader = backend.Client();
    std::vector<nlohmann::json> entries;
    play.afterAction = [&](const nlohmann::json& entry) {
        entries.push_back(entry);
        auto account = json::FromJson<GSAuthenticateData>(reader.Snapshot(*device));
        const nlohmann::json& mirror = entry["account"];
        SCOPED_TRACE(entry["action"].get<std::string>());
        EXPECT_EQ(mirror["coins"], account.userData.coin);
        EXPECT_EQ(mirror["gems"], account.userData.gem);
        EXPECT_EQ(mirror["trophies"], account.userData.trophies);
        for (const GSBoxData& slot : account.boxesData) {
            EXPECT_EQ(mirror["boxes"][slot.index]["boxId"], slot.boxId) << "slot " << slot.index;
            EXPECT_EQ(mirror["boxes"][slot.index]["countdown"], slot.countdown) << "slot " << slot.index;
        }
        for (const GsHeroData& hero : account.heroesData) {
            bool found = false;
            for (const auto& h : mirror["heroes"])
                if (h["index"] == hero.index) {
                    found = true;
                    EXPECT_EQ(h["heroCard"], hero.heroCard);
                }
            EXPECT_TRUE(found) << "hero " << hero.index;
        }
    };
    HeadlessPlay::Outcome outcome = HeadlessPlay::Run(world, play, [&relayServer] { relayServer.Poll(0); });
    ASSERT_EQ(outcome.status, HeadlessPlay::kOk) << outcome.problem << "\n" << outcome.document.dump();
    const nlohmann::json& done = outcome.document["actions"];
    ASSERT_EQ(done.size(), 7u) << done.dump();
    for (std::size_t i = 0; i < done.size(); ++i) EXPECT_EQ(done[i], entries[i]);

    const BoxConfigs& boxes = backend.content->boxes;
    ASSERT_TRUE(done[0]["ok"]) << done[0].dump();
    const int won = done[0]["account"]["boxes"][1]["boxId"];
    ASSERT_NE(won, 0) << "the battle brought no box to slot 1";
    const BoxData& kind = *boxes.GetBoxData(won);

    EXPECT_TRUE(done[1]["ok"]) << done[1].dump();
    EXPECT_EQ(done[1]["answer"]["content"], done[1]["account"]["boxes"][1]["countdown"]);
    // One countdown at a time: the second is refused on the screen, nothing changes.
    EXPECT_FALSE(done[2]["ok"]);
    EXPECT_EQ(done[2]["account"], done[1]["account"]);

    // Ten minutes later the box costs less than when its countdown started, and exactly what the
    // box table makes of the time left.
    const nlohmann::json& finished = done[4];
    ASSERT_TRUE(finished["ok"]) << finished.dump();
    const std::int64_t started = done[1]["answer"]["content"];
    const int price = finished["answer"]["price"];
    EXPECT_EQ(price, kind.GetOpenGem(started, started + 600));
    EXPECT_LT(price, kind.GetOpenGem(started, started));
    const GSOpenBox got = finished["answer"]["boxData"].get<GSOpenBox>();
    EXPECT_EQ(finished["account"]["gems"], done[3]["account"]["gems"].get<int>() - price + got.gemBonus);
    EXPECT_EQ(finished["account"]["coins"], done[3]["account"]["coins"].get<int>() + got.coinReceived);
    const BoxCoin* coins = kind.CoinsForLeague(done[3]["account"]["league"]);
    ASSERT_NE(coins, nullptr);
    EXPECT_GE(got.coinReceived, coins->minCoin);
    EXPECT_LE(got.coinReceived, coins->maxCoin);
    EXPECT_EQ(finished["account"]["boxes"][1]["boxId"], 0);
    // The popup showed what the box held, in its order.
    std::vector<std::string> expected;
    if (got.heroIdNew) expected.push_back("hero");
    if (got.cardNumReceived) expected.push_back("heroCard");
    if (got.gemBonus) expected.push_back("gems");
    if (got.coinReceived) expected.push_back("coins");
    EXPECT_EQ(finished["answer"]["shown"].get<std::vector<std::string>>(), expected);

    // The first box is ready: it opens for free. An empty slot is refused and the session goes on.
    EXPECT_TRUE(done[5]["ok"]) << done[5].dump();
    EXPECT_EQ(done[5]["account"]["gems"],
              finished["account"]["gems"].get<int>() + done[5]["answer"]["boxData"]["gemBonus"].get<int>());
    EXPECT_FALSE(done[6]["ok"]);
}

}  // namespace
}  // namespace kestrel::test
