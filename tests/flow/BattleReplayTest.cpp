// A recorded offline battle plays again to the same document; a log that is damaged, cut
// short, recorded on other content, altered or played by another account is refused.
#include "flow/BattleContent.h"
#include "flow/BattleLog.h"
#include "flow/BattleReplay.h"
#include "flow/HeadlessBattle.h"
#include "foundation/ContentFiles.h"
#include "platform/net/NetworkConditions.h"
#include "platform/relaycore/LoopbackRelay.h"
#include "support/LogGuards.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kestrel::test {
namespace {

std::shared_ptr<const BattleContent> Content() {
    static const std::shared_ptr<const BattleContent> content =
        BattleContent::Load(ContentFiles::ResolveDir());
    return content;
}

std::uint64_t Hash() {
    static const std::uint64_t hash = BattleLog::ContentHash(ContentFiles::ResolveDir());
    return hash;
}

BattleOptions Quick(std::uint64_t seed) {
    BattleOptions o;
    o.seed = seed;
    o.bots = 4;
    o.startPhase = 3;
    return o;
}

struct Recorded {
    HeadlessBattle::Outcome outcome;
    BattleLog log;
};

const Recorded& RecordedBattle() {
    static const Recorded recorded = [] {
        ScopedLogOutput quiet(false);
        Recorded r;
        r.outcome = HeadlessBattle::RunOffline(Content(), Quick(11));
        r.log = BattleReplay::Record(Hash(), Quick(11), "account-1", r.outcome);
        return r;
    }();
    return recorded;
}

TEST(BattleReplay, AnOfflineBattlePlaysAgainToTheSameDocument) {
    const Recorded& r = RecordedBattle();
    ASSERT_EQ(r.outcome.status, HeadlessBattle::kOk) << r.outcome.problem;
    std::string error;
    auto decoded = BattleLog::Decode(r.log.Encode(), error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->account, "account-1");
    EXPECT_EQ(decoded->options.seed, 11u);
    EXPECT_FALSE(decoded->options.hero.has_value());  // none named: the replay picks it as the recording did

    ScopedLogOutput quiet(false);
    const BattleReplay::Replayed replayed = BattleReplay::Replay(Content(), Hash(), *decoded);
    ASSERT_EQ(replayed.status, BattleReplay::kOk) << replayed.problem;
    nlohmann::json expected = r.outcome.document, actual = replayed.document;
    expected.erase("wallSeconds");
    actual.erase("wallSeconds");
    EXPECT_EQ(actual, expected);
}

TEST(BattleReplay, ALogFromOtherContentIsRefusedUnplayed) {
    BattleLog log = RecordedBattle().log;
    const BattleReplay::Replayed replayed = BattleReplay::Replay(Content(), Hash() ^ 1, log);
    EXPECT_EQ(replayed.status, BattleReplay::kForeignContent);
    EXPECT_TRUE(replayed.document.is_null());
    EXPECT_NE(replayed.problem.find("other content"), std::string::npos);
}

// A log altered by someone who knows the format (checksum recomputed) to claim a battle it
// did not record plays, but not as recorded.
TEST(BattleReplay, AnAlteredLogDiverges) {
    BattleLog log = RecordedBattle().log;
    log.options.seed = 12;
    ScopedLogOutput quiet(false);
    auto decoded = BattleLog::Decode(log.Encode(), *std::make_unique<std::string>());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(BattleReplay::Replay(Content(), Hash(), *decoded).status, BattleReplay::kDiverged);
}

TEST(BattleLogFormat, EveryCutAndEveryFlippedByteIsRefused) {
    const std::string bytes = RecordedBattle().log.Encode();
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        std::string error;
        EXPECT_FALSE(BattleLog::Decode(bytes.substr(0, n), error)) << "cut at " << n;
        EXPECT_FALSE(error.empty());
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string damaged = bytes, error;
        damaged[i] = static_cast<char>(damaged[i] ^ 0x20);
        EXPECT_FALSE(BattleLog::Decode(damaged, error)) << "byte " << i;
    }
    std::string error;
    EXPECT_FALSE(BattleLog::Decode(bytes + "x", error));
    EXPECT_FALSE(BattleLog::Decode(bytes + std::string(BattleLog::kMaxBytes, 'x'), error));
    EXPECT_NE(error.find("longer than"), std::string::npos) << error;
    EXPECT_FALSE(BattleLog::Decode(std::string(BattleLog::kMaxRelayBytes + 1, 'K'), error));
    EXPECT_NE(error.find("longer than"), std::string::npos) << error;
}

// Well-formed logs (checksums right) whose values a battle cannot run are refused by name.
TEST(BattleLogFormat, OutOfRangeValuesAreRefused) {
    struct Case {
        const char* what;
        void (*alter)(BattleLog&);
    };
    const Case cases[] = {
        {"hero", [](BattleLog& l) { l.options.hero = static_cast<HeroType>(9); }},
        {"frame time", [](BattleLog& l) { l.options.frameSeconds = 0; }},
        {"frame time",
         [](BattleLog& l) { l.options.frameSeconds = std::numeric_limits<float>::quiet_NaN(); }},
        {"start phase", [](BattleLog& l) { l.options.startPhase = 0.5f; }},
        {"time limit", [](BattleLog& l) { l.options.maxBattleSeconds = 1e9f; }},
        {"mode", [](BattleLog& l) { l.mode = 7; }},
    };
    for (const Case& c : cases) {
        BattleLog log = RecordedBattle().log;
        c.alter(log);
        std::string error;
        EXPECT_FALSE(BattleLog::Decode(log.Encode(), error)) << c.what;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
    }
}

TEST(BattleLogFormat, ReadingAFileIsBounded) {
    const auto dir = std::filesystem::temp_directory_path() / "kestrel-battle-log-test";
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(BattleLog::WriteFile(dir / "ok.log", RecordedBattle().log.Encode(), error)) << error;
    EXPECT_TRUE(BattleLog::ReadFile(dir / "ok.log", error)) << error;
    {
        std::ofstream big(dir / "big.log", std::ios::binary);
        big << RecordedBattle().log.Encode() << std::string(1 << 20, '\0');
    }
    EXPECT_FALSE(BattleLog::ReadFile(dir / "big.log", error));
    EXPECT_NE(error.find("longer than"), std::string::npos);
    EXPECT_FALSE(BattleLog::ReadFile(dir / "missing.log", error));
    std::filesystem::remove_all(dir);
}

// What is paid must not depend on how fast this machine replays (a sanitizer build is slow).
BattleReplay::Limits NoWallBound() {
    BattleReplay::Limits limits;
    limits.maxWallSeconds = 0;
    limits.headlessLogs = true;  // these bot battles' logs choose their own bots and hero
    return limits;
}

TEST(BattleReplayVerify, PaysOnlyTheAccountsOwnLogAtTheRankItReplaysTo) {
    const Recorded& r = RecordedBattle();
    const std::string bytes = r.log.Encode();
    ScopedLogOutput quiet(false);
    const BattleReplay::Verdict ok =
        BattleReplay::Verify(Content(), Hash(), bytes, "account-1", NoWallBound());
    ASSERT_EQ(ok.status, BattleReplay::kOk) << ok.problem;
    EXPECT_EQ(ok.rank, BattleReplay::LocalRank(r.outcome.document));
    EXPECT_GE(ok.rank, 1);
    EXPECT_EQ(BattleReplay::Verify(Content(), Hash(), bytes, "account-2", NoWallBound()).status,
              BattleReplay::kWrongAccount);
    EXPECT_EQ(BattleReplay::Verify(Content(), Hash(), bytes.substr(1), "account-1", NoWallBound()).status,
              BattleReplay::kUnreadable);
    // Unless asked for, a headless battle's log (its bots and hero its own choice) pays nothing.
    BattleReplay::Limits players;
    players.maxWallSeconds = 0;
    EXPECT_EQ(BattleReplay::Verify(Content(), Hash(), bytes, "account-1", players).status,
              BattleReplay::kUnreadable);
    BattleReplay::Limits strict = NoWallBound();
    strict.maxBattleSeconds = 10;  // the battle runs longer
    EXPECT_EQ(BattleReplay::Verify(Content(), Hash(), bytes, "account-1", strict).status,
              BattleReplay::kFailed);
}

// A relay battle's first client plays again alone from what it received, through a link that
// delays, drops and reorders, to the same view of the battle; without the end of its network
// record it does not.
TEST(BattleReplay, ARelayBattlesFirstClientReplaysFromItsNetworkRecord) {
    ScopedLogOutput quiet(false);
    auto server = relay::LoopbackRelay::Create({}, 3);
    NetworkConditions lossy;
    lossy.latencyMs = 30;
    lossy.jitterMs = 10;
    lossy.lossPercent = 2;
    HeadlessBattle::Relay relay;
    relay.clients = 3;
    relay.transport = [server, lossy] { return server->NewTransport(lossy); };
    relay.speed = 0;
    relay.tape = std::make_shared<NetworkTape>();
    const HeadlessBattle::Outcome outcome = HeadlessBattle::RunRelay(Content(), Quick(31), relay);
    ASSERT_EQ(outcome.status, HeadlessBattle::kOk) << outcome.problem;
    ASSERT_FALSE(relay.tape->entries.empty());

    const std::string bytes = BattleReplay::Record(Hash(), Quick(31), "", outcome, relay.tape).Encode();
    std::string error;
    auto log = BattleLog::Decode(bytes, error);
    ASSERT_TRUE(log) << error;
    ASSERT_EQ(log->mode, BattleLog::kRelay);
    ASSERT_EQ(log->tape->entries.size(), relay.tape->entries.size());
    const BattleReplay::Replayed replayed = BattleReplay::Replay(Content(), Hash(), *log);
    ASSERT_EQ(replayed.status, BattleReplay::kOk) << replayed.problem;
    nlohmann::json expected = HeadlessBattle::FirstClientView(outcome.document), actual = replayed.document;
    expected.erase("wallSeconds");
    actual.erase("wallSeconds");
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(actual["clients"].size(), 1u);

    // The record's second half dropped: the client never hears how the battle ends.
    BattleLog altered = *log;
    altered.tape = std::make_shared<NetworkTape>(*log->tape);
    altered.tape->entries.resize(altered.tape->entries.size() / 2);
    auto reread = BattleLog::Decode(altered.Encode(), error);
    ASSERT_TRUE(reread) << error;
    EXPECT_NE(BattleReplay::Replay(Content(), Hash(), *reread).status, BattleReplay::kOk);
    // Cut anywhere, the long log is refused too, and a relay log is never verified as a result.
    for (std::size_t n : {bytes.size() / 3, bytes.size() - 9, bytes.size() - 1})
        EXPECT_FALSE(BattleLog::Decode(bytes.substr(0, n), error)) << n;
    EXPECT_EQ(BattleReplay::Verify(Content(), Hash(), bytes, "", NoWallBound()).status,
              BattleReplay::kUnreadable);
}

}  // namespace
}  // namespace kestrel::test
