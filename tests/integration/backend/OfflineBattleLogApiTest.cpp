// With offline results verified, "ENDGAME" of an offline battle pays only through its battle log,
// replayed by the backend: exactly the rank the replay gives the caller's hero, once per battle;
// an altered log, another account's, a broken one or none pays nothing and says why.
#include "BackendHarness.h"

#include "apps/common/ReplayVerifier.h"
#include "data/GSAuthenticateData.h"
#include "data/GSBattleEnd.h"
#include "flow/BattleContent.h"
#include "foundation/ContentFiles.h"
#include "platform/base/Log.h"
#include "support/LogGuards.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kestrel::test {
namespace {

int Coins(BackendClient& c, const std::string& device) {
    return json::FromJson<GSAuthenticateData>(c.Snapshot(device)).userData.coin;
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

BattleOptions Quick() {
    BattleOptions o;
    o.seed = 21;
    o.bots = 4;
    o.startPhase = 3;
    return o;
}

const HeadlessBattle::Outcome& Played() {
    static const HeadlessBattle::Outcome outcome = [] {
        ScopedLogOutput quiet(false);
        return HeadlessBattle::RunOffline(BattleContent::Load(ContentFiles::ResolveDir()), Quick());
    }();
    return outcome;
}

BattleLog LogFor(const std::string& account) {
    return BattleReplay::Record(BattleLog::ContentHash(ContentFiles::ResolveDir()), Quick(), account,
                                Played());
}

struct VerifyingBackend {
    std::atomic<int> replays{0};
    BackendHarness h{[this](backend::BackendConfig& config) {
        // No bound on real time: what is paid must not depend on this machine's speed.
        ReplayVerifierOptions options;
        options.limits.maxWallSeconds = 0;
        options.limits.headlessLogs = true;  // quick bot battles exercise the checks
        auto verify = MakeReplayVerifier(ContentFiles::ResolveDir(), options);
        config.verifyOffline = [this, verify](const std::string& log, const std::string& user) {
            ++replays;
            return verify(log, user);
        };
    }};
};

TEST(OfflineBattleLogApi, AValidLogPaysExactlyItsRankOnce) {
    ScopedLogOutput quiet(false);
    ASSERT_EQ(Played().status, HeadlessBattle::kOk) << Played().problem;
    const int rank = BattleReplay::LocalRank(Played().document);
    ASSERT_GE(rank, 1);
    VerifyingBackend b;
    BackendClient c = b.h.Client();
    const int start = json::FromJson<GSAuthenticateData>(c.NewPlayer("log-once")).userData.coin;
    const int claimed = rank == 1 ? 5 : 1;  // what the client says does not count
    JsonReply paid = c.Event(
        "ENDGAME", {{"rank", claimed}, {"offline", 1}, {"battleLog", Hex(LogFor(c.userId).Encode())}});
    ASSERT_EQ(paid.status, 200) << paid.body.dump();
    EXPECT_EQ(json::FromJson<GSBattleEnd>(paid.body["scriptData"]["data"]).coin,
              b.h.content->battle.CoinsForRank(rank));
    const int afterOne = Coins(c, "log-once");
    EXPECT_EQ(afterOne, start + b.h.content->battle.CoinsForRank(rank));

    // The same log again, and another log of the same battle (a different time limit, so other
    // bytes): the first answer, nothing more.
    BattleLog same = LogFor(c.userId);
    same.options.maxBattleSeconds = 900;
    for (const std::string& log : {LogFor(c.userId).Encode(), same.Encode()}) {
        JsonReply again = c.Event("ENDGAME", {{"rank", 1}, {"offline", 1}, {"battleLog", Hex(log)}});
        EXPECT_EQ(again.status, 200);
        EXPECT_EQ(again.body, paid.body);
    }
    EXPECT_EQ(Coins(c, "log-once"), afterOne);
}

TEST(OfflineBattleLogApi, AlteredForeignBrokenAndMissingLogsPayNothing) {
    ScopedLogOutput quiet(false);
    VerifyingBackend b;
    BackendClient c = b.h.Client();
    BackendClient other = b.h.Client();
    const int start = json::FromJson<GSAuthenticateData>(c.NewPlayer("log-bad")).userData.coin;
    other.NewPlayer("log-other");

    BattleLog otherSeed = LogFor(c.userId);  // rewritten to claim a battle it did not record
    otherSeed.options.seed = 22;
    BattleLog otherOutcome = LogFor(c.userId);  // the recorded document's digest changed
    otherOutcome.digest ^= 1;
    BattleLog otherContent = LogFor(c.userId);
    otherContent.contentHash ^= 1;
    std::string damaged = LogFor(c.userId).Encode();
    damaged[20] = static_cast<char>(damaged[20] ^ 1);
    struct Case {
        const char* what;
        nlohmann::json log;
        int status;
        const char* code;
    } cases[] = {
        {"altered seed", Hex(otherSeed.Encode()), 403, "BATTLE_LOG_DIVERGED"},
        {"altered outcome", Hex(otherOutcome.Encode()), 403, "BATTLE_LOG_DIVERGED"},
        {"another account's", Hex(LogFor(other.userId).Encode()), 403, "BATTLE_LOG_WRONG_ACCOUNT"},
        {"other content", Hex(otherContent.Encode()), 409, "BATTLE_LOG_OTHER_CONTENT"},
        {"damaged", Hex(damaged), 400, "BATTLE_LOG_INVALID"},
        {"cut short", Hex(LogFor(c.userId).Encode().substr(0, 30)), 400, "BATTLE_LOG_INVALID"},
        {"not hexadecimal", "zz", 400, "BATTLE_LOG_INVALID"},
        {"over its size", std::string(2 * b.h.config.maxBattleLogBytes + 2, 'a'), 400, "STRING_TOO_LONG"},
        {"not a text", 5, 400, "BAD_ATTRIBUTE"},
    };
    for (const Case& k : cases) {
        JsonReply r = c.Event("ENDGAME", {{"rank", 1}, {"offline", 1}, {"battleLog", k.log}});
        EXPECT_EQ(r.status, k.status) << k.what;
        EXPECT_EQ(r.body["error"]["code"], k.code) << k.what << ": " << r.body.dump();
    }
    JsonReply none = c.Event("ENDGAME", {{"rank", 1}, {"offline", 1}});
    EXPECT_EQ(none.body["error"]["code"], "BATTLE_LOG_MISSING");
    // The other account presenting c's log.
    JsonReply stolen =
        other.Event("ENDGAME", {{"rank", 1}, {"offline", 1}, {"battleLog", Hex(LogFor(c.userId).Encode())}});
    EXPECT_EQ(stolen.body["error"]["code"], "BATTLE_LOG_WRONG_ACCOUNT");
    EXPECT_EQ(Coins(c, "log-bad"), start);

    // Nothing is replayed for a caller without a session.
    const int replays = b.replays.load();
    BackendClient stranger = b.h.Client();
    JsonReply anonymous = stranger.Event(
        "ENDGAME", {{"rank", 1}, {"offline", 1}, {"battleLog", Hex(LogFor(c.userId).Encode())}});
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(b.replays.load(), replays);
}

// A verified log of the game's own battle names the hero played and its level: a hero the
// account does not own, or above its level, pays nothing; its own hero at its level (or lower) pays.
TEST(OfflineBattleLogApi, ALogPaysOnlyForAHeroTheAccountOwnsAtItsLevel) {
    struct Case {
        const char* what;
        int hero, level;
        int status;
    } cases[] = {
        {"its own hero at its level", 1, 1, 200},
        {"a hero it does not own", 7, 1, 403},
        {"its hero above its level", 1, 9, 403},
    };
    for (const Case& k : cases) {
        BackendHarness h([&k](backend::BackendConfig& config) {
            config.verifyOffline = [&k](const std::string&, const std::string&) {
                backend::OfflineBattleVerdict v;
                v.rank = 2;
                v.battleId = std::string("offline-") + k.what;
                v.hero = k.hero;
                v.heroLevel = k.level;
                return v;
            };
        });
        BackendClient c = h.Client();
        const int start = json::FromJson<GSAuthenticateData>(c.NewPlayer("hero-check", 1)).userData.coin;
        JsonReply r = c.Event("ENDGAME", {{"rank", 1}, {"offline", 1}, {"battleLog", "00"}});
        EXPECT_EQ(r.status, k.status) << k.what << ": " << r.body.dump();
        if (k.status == 200) {
            EXPECT_EQ(Coins(c, "hero-check"), start + h.content->battle.CoinsForRank(2)) << k.what;
        } else {
            EXPECT_EQ(r.body["error"]["code"], "BATTLE_LOG_WRONG_HERO") << k.what;
            EXPECT_EQ(Coins(c, "hero-check"), start) << k.what;
        }
    }
}

}  // namespace
}  // namespace kestrel::test
