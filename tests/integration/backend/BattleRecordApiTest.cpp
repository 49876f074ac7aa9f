// "ENDGAME" pays an online battle only by a trusted relay's record, once per battle and account.
#include "BackendHarness.h"

#include "data/GSAuthenticateData.h"
#include "data/GSBattleEnd.h"
#include "server/trust/JoinTicket.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// Signs in again for each reading, so the figure comes from the backend and not from an earlier
// reply. `device` has to be the one `c` belongs to, or the client changes accounts.
int Coins(BackendClient& c, const std::string& device) {
    return json::FromJson<GSAuthenticateData>(c.Snapshot(device)).userData.coin;
}

TEST(BattleRecordApi, OnlyATrustedRecordPaysAndOnlyOnce) {
    BackendHarness h;
    BackendClient c = h.Client();
    const int start = json::FromJson<GSAuthenticateData>(c.NewPlayer("rec-once")).userData.coin;
    // Without a record the claim is refused each time, so repeating it doesn't wear the refusal
    // down.
    for (int i = 0; i < 5; ++i) {
        JsonReply r = c.Event("ENDGAME", {{"rank", 1}});
        EXPECT_EQ(r.status, 403);
        EXPECT_EQ(r.body["error"]["code"], "RECORD_MISSING");
    }
    EXPECT_EQ(Coins(c, "rec-once"), start);

    // The caller stands second in the record with rank 4 while claiming rank 1, which is also the
    // first entry's rank. Paying by the claim or by the first entry would both miss the amount
    // expected below.
    const std::string record = h.Record("b-once", {{"someone-else", 1}, {c.userId, 4}});
    JsonReply paid = c.Event("ENDGAME", {{"rank", 1}, {"record", record}});
    ASSERT_EQ(paid.status, 200) << paid.body.dump();
    // The record's rank is paid, not the one claimed.
    EXPECT_EQ(json::FromJson<GSBattleEnd>(paid.body["scriptData"]["data"]).coin,
              h.content->battle.CoinsForRank(4));
    const int afterOne = Coins(c, "rec-once");
    EXPECT_EQ(afterOne, start + h.content->battle.CoinsForRank(4));

    // The same record again, with and without a request key (a retry whose answer was lost):
    // the same answer, nothing more.
    for (const std::string key : {"", "retry-1", "retry-1"}) {
        JsonReply again = c.Event("ENDGAME", {{"rank", 4}, {"record", record}}, key);
        EXPECT_EQ(again.status, 200);
        EXPECT_EQ(again.body, paid.body) << key;
    }
    EXPECT_EQ(Coins(c, "rec-once"), afterOne);
    // Reads the store directly, since a balance alone could hide entries that cancel out. Four
    // accepted requests and five refused ones must leave a single coin entry.
    auto conn = h.db->Connect();
    auto& q = conn->Prepare(
        "SELECT COUNT(*) FROM ledger WHERE user_id = ? AND reason = 'ENDGAME' AND currency = 'coin'");
    q.Bind(1, c.userId);
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnInt(0), 1);
}

// A client that sends the same request key for two battles (a key drawn again from a repeated
// seed) has each battle paid by its own record, and is told the rank paid.
TEST(BattleRecordApi, ARequestKeySeenBeforeNeverAnswersForAnotherBattle) {
    BackendHarness h;
    BackendClient c = h.Client();
    const int start = json::FromJson<GSAuthenticateData>(c.NewPlayer("rec-key")).userData.coin;
    const std::string first = h.Record("b-key-1", {{c.userId, 2}});
    const std::string second = h.Record("b-key-2", {{c.userId, 9}});
    JsonReply one = c.Event("ENDGAME", {{"rank", 2}, {"record", first}}, "endgame:123456:same");
    ASSERT_EQ(one.status, 200) << one.body.dump();
    EXPECT_EQ(one.body["scriptData"]["rank"], 2);
    // The three ranks tell the possible sources apart: 2 would be the first request's saved
    // answer, 3 is the claim, and 9 can only come from the second record.
    JsonReply two = c.Event("ENDGAME", {{"rank", 3}, {"record", second}}, "endgame:123456:same");
    ASSERT_EQ(two.status, 200) << two.body.dump();
    EXPECT_EQ(two.body["scriptData"]["rank"], 9);
    EXPECT_EQ(json::FromJson<GSBattleEnd>(two.body["scriptData"]["data"]).coin,
              h.content->battle.CoinsForRank(9));
    const int paid = h.content->battle.CoinsForRank(2) + h.content->battle.CoinsForRank(9);
    EXPECT_EQ(Coins(c, "rec-key"), start + paid);
    // Either record again, under that key or none: its own saved answer, nothing more.
    EXPECT_EQ(c.Event("ENDGAME", {{"rank", 2}, {"record", first}}, "endgame:123456:same").body, one.body);
    // This repeat has no key and claims 9 instead of 3, yet the body is the same, so the saved
    // answer depends on neither.
    EXPECT_EQ(c.Event("ENDGAME", {{"rank", 9}, {"record", second}}).body, two.body);
    EXPECT_EQ(Coins(c, "rec-key"), start + paid);
}

TEST(BattleRecordApi, ForgedAlteredForeignAndUnrankedRecordsPayNothing) {
    BackendHarness h;
    BackendClient c = h.Client();
    BackendClient other = h.Client();
    const int start = json::FromJson<GSAuthenticateData>(c.NewPlayer("rec-bad")).userData.coin;
    other.NewPlayer("rec-other");
    // This key is never added to the config's relay keys, so its signatures are sound but come
    // from an unknown relay.
    const trust::SigningKey stranger = trust::SigningKey::Generate();

    std::string altered = h.Record("b-alt", {{c.userId, 5}});
    // The signed part sits in the record as JSON text inside a string, so its quotes carry
    // backslashes and the pattern is ten characters long. Only the digit changes, from 5 to 1.
    // Should the pattern not be found, replace throws and the test stops there.
    altered.replace(altered.find("\\\"rank\\\":5"), 10, "\\\"rank\\\":1");
    // A record that fails its own check, or isn't text, gives 400. A genuine record that doesn't
    // entitle the caller to pay gives 403.
    struct Case {
        const char* what;
        nlohmann::json record;
        int status;
        const char* code;
    } cases[] = {
        {"an unknown relay's key", h.Record("b-f", {{c.userId, 1}}, &stranger), 400, "RECORD_INVALID"},
        {"altered by one byte", altered, 400, "RECORD_INVALID"},
        {"not a record", "{}", 400, "RECORD_INVALID"},
        {"another account's", h.Record("b-o", {{other.userId, 1}}), 403, "RECORD_WRONG_ACCOUNT"},
        {"no rank for the caller", h.Record("b-u", {{c.userId, 0}}), 403, "RECORD_UNRANKED"},
        {"not a text", 5, 400, "BAD_ATTRIBUTE"},
    };
    for (const Case& k : cases) {
        JsonReply r = c.Event("ENDGAME", {{"rank", 1}, {"record", k.record}});
        EXPECT_EQ(r.status, k.status) << k.what;
        EXPECT_EQ(r.body["error"]["code"], k.code) << k.what;
    }
    // The other account presenting a record of c's battle.
    JsonReply stolen = other.Event("ENDGAME", {{"rank", 1}, {"record", h.Record("b-s", {{c.userId, 1}})}});
    // The same rule from the other side: a valid record is worth nothing to an account it doesn't
    // name.
    EXPECT_EQ(stolen.body["error"]["code"], "RECORD_WRONG_ACCOUNT");
    // Read once after all the cases, so coins paid to `c` by any of them would show here.
    EXPECT_EQ(Coins(c, "rec-bad"), start);
}

TEST(BattleRecordApi, AnOfflineResultWithoutALogIsPaidOnlyByAServerSetToPay) {
    for (bool pay : {true, false}) {
        // The setting is fixed when the backend is built, so each value gets its own harness and a
        // new player.
        BackendHarness h([&](backend::BackendConfig& config) { config.payUnverifiedOffline = pay; });
        BackendClient c = h.Client();
        const int start = json::FromJson<GSAuthenticateData>(c.NewPlayer("rec-offline")).userData.coin;
        // The "offline" attribute changes which rule applies: without a record the refusal is
        // OFFLINE_UNVERIFIED here, not RECORD_MISSING as for an online claim.
        JsonReply r = c.Event("ENDGAME", {{"rank", 2}, {"offline", 1}});
        if (pay) {
            EXPECT_EQ(r.status, 200);
            EXPECT_EQ(Coins(c, "rec-offline"), start + h.content->battle.CoinsForRank(2));
        } else {
            EXPECT_EQ(r.status, 403);
            EXPECT_EQ(r.body["error"]["code"], "OFFLINE_UNVERIFIED");
            EXPECT_EQ(Coins(c, "rec-offline"), start);
        }
    }
}

TEST(BattleRecordApi, SignInGivesAJoinTicketForTheAccount) {
    // The pointer is shared because the config holds the signing key while the test still needs
    // its public half to verify tickets.
    auto key = std::make_shared<trust::SigningKey>(trust::SigningKey::Generate());
    BackendHarness h([&](backend::BackendConfig& config) {
        config.ticketKey = key;
        config.ticketTtlSeconds = 900;
    });
    BackendClient c = h.Client();
    JsonReply signIn = c.Auth("rec-ticket");
    ASSERT_EQ(signIn.status, 200);
    trust::TrustedKeys keys;
    keys.Add(key->PublicKeyBase64());
    // The check needs just the public key, the ticket and the time; it asks nothing of the
    // backend.
    auto check = trust::JoinTicket::Verify(keys, signIn.body["joinTicket"], h.clock.NowSeconds());
    EXPECT_TRUE(check.ok());
    EXPECT_EQ(check.account, c.userId);
    EXPECT_EQ(check.expiresAt, h.clock.NowSeconds() + 900);
    // 1000 seconds is past the ticket's 900, so the same text that verified above is now expired.
    h.clock.Advance(1000);
    EXPECT_EQ(trust::JoinTicket::Verify(keys, signIn.body["joinTicket"], h.clock.NowSeconds()).verdict,
              trust::JoinTicket::Verdict::Expired);
    // The sign-in token outlives the ticket: it still obtains a new one after the clock has moved,
    // without another sign-in.
    JsonReply fresh = c.Post("/v1/auth/ticket", std::string("{}"));
    ASSERT_EQ(fresh.status, 200);
    EXPECT_TRUE(trust::JoinTicket::Verify(keys, fresh.body["joinTicket"], h.clock.NowSeconds()).ok());

    // Without a ticket key sign-in still works but carries no ticket, and asking for one gives an
    // error of its own.
    BackendHarness plain;
    BackendClient d = plain.Client();
    EXPECT_FALSE(d.Auth("rec-no-ticket").body.contains("joinTicket"));
    EXPECT_EQ(d.Post("/v1/auth/ticket", std::string("{}")).body["error"]["code"], "TICKETS_NOT_CONFIGURED");
}

}  // namespace
}  // namespace kestrel::test
