// Join tickets and battle records on a relay core with the trust hooks, through real clients on
// the loopback transport.
#include "platform/net/RealtimeClient.h"
#include "platform/relaycore/LoopbackRelay.h"
#include "server/relay/RelayTrust.h"
#include "server/trust/BattleRecord.h"
#include "server/trust/JoinTicket.h"
#include "support/RealtimeRecorder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kestrel::test {
namespace {

// In milliseconds, whereas tickets are issued in seconds, hence the divisions by 1000 below.
constexpr std::int64_t kWallMs = 1'700'000'000'000;

struct Member {
    std::unique_ptr<RealtimeClient> client;
    // Points into the transport that the client owns, so it is valid only as long as the client
    // is.
    relay::LoopbackTransport* link = nullptr;
    Recorder rec;
    std::string account;
};

// Holds the keys of both sides: the backend's key signs tickets and the relay's key signs battle
// records. The hooks get only the public half of the first, and the tests open records with only
// the public half of the second.
class RelayTrustTest : public ::testing::Test {
protected:
    RelayTrustTest() : relayPtr(relay::LoopbackRelay::Create()) {
        relay::RelayTrust::Options options;
        options.ticketKeys.Add(backendKey.PublicKeyBase64());
        options.recordKey = recordKey;
        options.wallClockMs = [this] { return wallMs; };
        hooks = std::make_unique<relay::RelayTrust>(std::move(options), relayPtr->core());
        relayPtr->core().SetHooks(hooks.get());
        records.Add(recordKey.PublicKeyBase64());
    }
    // Members are destroyed in reverse order, so the hooks go before the relay. Detaching them
    // first keeps the core from calling into a destroyed object.
    ~RelayTrustTest() override { relayPtr->core().SetHooks(nullptr); }

    Member& Connect(const std::string& account, const std::string& ticket, int hero = 1) {
        auto m = std::make_unique<Member>();
        m->account = account;
        auto transport = relayPtr->NewTransport();
        // Fetched before the transport is moved into the client; the tests need it later to cut
        // the line.
        m->link = transport.get();
        m->client = std::make_unique<RealtimeClient>(std::move(transport));
        m->client->AddListener(&m->rec);
        m->client->SetLocalPlayerProperties({{"HeroType", Value(static_cast<std::uint8_t>(hero))}});
        // Set before connecting, so the ticket is already in place when the client asks for a
        // room. The account name itself is only noted for the test; what the relay can check is
        // the ticket.
        m->client->SetJoinTicket(ticket);
        EXPECT_TRUE(m->client->Connect("local", 1, now));
        // Added before Pump, which services only the listed members. The returned reference
        // survives later additions because the vector holds pointers.
        members.push_back(std::move(m));
        Pump();
        return *members.back();
    }
    std::string Ticket(const std::string& account, std::int64_t ttl = 600) const {
        return trust::JoinTicket::Issue(backendKey, account, wallMs / 1000, ttl);
    }
    // Signed-in members in one room "arena"; the first is the master.
    void Room(int players) {
        // Player i gets account "acct-(i+1)" and hero i+1, and joins in that order. The view ids
        // used below rely on this: the third player's hero is 3001.
        for (int i = 0; i < players; ++i) {
            Member& m =
                Connect("acct-" + std::to_string(i + 1), Ticket("acct-" + std::to_string(i + 1)), i + 1);
            EXPECT_TRUE(i == 0 ? m.client->CreateRoom("arena", RoomOptions{}) : m.client->JoinRoom("arena"));
            Pump();
            ASSERT_TRUE(m.client->InRoom()) << m.rec.lastErrorText;
        }
    }
    // One message can need several passes: it goes to the relay, out to the others, and their
    // answers come back. Six rounds let this settle without any time passing.
    void Pump() {
        for (int round = 0; round < 6; ++round)
            for (auto& m : members) m->client->Service(now);
    }
    // Game time passes in 100 ms steps until `done` or `limitMs`.
    bool Until(const std::function<bool()>& done, std::int64_t limitMs) {
        // The condition is tested before each step, so no time passes if it already holds. A limit
        // of 15000 allows at most 150 steps.
        for (std::int64_t end = now + limitMs; now < end && !done();) {
            now += 100;
            for (auto& m : members) m->client->Service(now);
        }
        return done();
    }
    void Raise(int member, std::uint8_t code, Value data, ReceiverGroup to = ReceiverGroup::All) {
        RaiseEventOptions o;
        o.receivers = to;
        ASSERT_TRUE(members[member]->client->RaiseEvent(code, data, o));
        Pump();
    }
    // The master's list of the battle's characters: player i's hero is view (i+1)*1000+1, and
    // `bots` bots in the master's range from 1101.
    void ListCharacters(int bots) {
        // With three members this lists 1001, 2001 and 3001 for actors 1 to 3.
        nlohmann::json items = nlohmann::json::array();
        for (std::size_t i = 0; i < members.size(); ++i)
            items.push_back(
                {{"viewId", int(i + 1) * 1000 + 1}, {"actorNumber", int(i + 1)}, {"heroLevel", 0}});
        Raise(0, relay::BattleReferee::kPlayerList, Value(nlohmann::json{{"Items", items}}.dump()));
        nlohmann::json botItems = nlohmann::json::array();
        for (int b = 0; b < bots; ++b)
            botItems.push_back({{"viewId", 1101 + b}, {"actorNumber", 3}, {"heroLevel", 2}});
        if (bots > 0)
            Raise(0, relay::BattleReferee::kSpawnBots, Value(nlohmann::json{{"Items", botItems}}.dump()));
    }
    void Start() { Raise(0, relay::BattleReferee::kStart, Value(std::uint8_t(0))); }
    // The owner reports its character's death to the master, who numbers it.
    void Report(int member, int dier) {
        Raise(member, relay::BattleReferee::kMasterOnPlayerDead,
              Value(Value::Array{Value(std::int16_t(0)), Value(std::int16_t(dier))}),
              ReceiverGroup::MasterClient);
    }
    // Comes from the master unless `by` names another member, which lets a test forge an
    // announcement. The index counts from 0, so 1 is player 2.
    void Announce(int dier, int rank, int by = 0) {
        Raise(by, relay::BattleReferee::kHasPlayerDead,
              Value(Value::Array{Value(std::int16_t(0)), Value(std::int16_t(dier)),
                                 Value(std::uint8_t(rank))}));
    }
    // The records member `i` received, opened, in order.
    std::vector<trust::BattleRecord> Records(int i) const {
        // Picks the record events out of everything the member received. Each must come from
        // sender 0 and not from a player, and must open with the relay's public key; one that does
        // not fails the test and is left out of the result.
        std::vector<trust::BattleRecord> out;
        for (const EventData& e : members[i]->rec.events) {
            if (e.code != relay::RelayTrust::kRecordEvent) continue;
            EXPECT_EQ(e.sender, 0);
            trust::BattleRecord::Verdict verdict;
            auto r = trust::BattleRecord::Open(records, *e.content.Get<std::string>(), verdict);
            EXPECT_TRUE(r.has_value());
            if (r) out.push_back(*r);
        }
        return out;
    }
    // Gives -1 when the account is not in the record at all, and 0 when it is listed without a
    // rank.
    int RankIn(const trust::BattleRecord& r, const std::string& account) const {
        const auto* p = r.ForAccount(account);
        return p ? p->rank : -1;
    }

    trust::SigningKey backendKey = trust::SigningKey::Generate();
    trust::SigningKey recordKey = trust::SigningKey::Generate();
    trust::TrustedKeys records;
    // Separate from `now`: Until moves only the game time, so tickets do not age while a test
    // waits for a timeout.
    std::int64_t wallMs = kWallMs;
    std::int64_t now = 0;
    std::shared_ptr<relay::LoopbackRelay> relayPtr;
    std::unique_ptr<relay::RelayTrust> hooks;
    std::vector<std::unique_ptr<Member>> members;
};

// A lost member's rejoin token gives its place back only with a valid ticket of the account that
// took the place: the token alone cannot hand the place (and its rewards) to another account.
TEST_F(RelayTrustTest, ARejoinMustShowATicketOfTheAccountThatTookThePlace) {
    // The expired ticket was issued 700 s before the wall clock with a life of 600 s, so it ran
    // out 100 s ago.
    struct Case {
        const char* what;
        std::string ticket;
        bool back;
    } cases[] = {
        {"its own ticket", Ticket("acct-b"), true},
        {"another account's ticket", Ticket("acct-x"), false},
        {"no ticket", "", false},
        {"its account's expired ticket",
         trust::JoinTicket::Issue(backendKey, "acct-b", kWallMs / 1000 - 700, 600), false},
    };
    int round = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new room each round, because the members of earlier rounds stay connected and keep
        // theirs.
        const std::string room = "arena-" + std::to_string(++round);
        Member& a = Connect("acct-a", Ticket("acct-a"));
        ASSERT_TRUE(a.client->CreateRoom(room, RoomOptions{}));
        Pump();
        Member& b = Connect("acct-b", Ticket("acct-b"));
        b.client->SetAutoRejoin(true);
        ASSERT_TRUE(b.client->JoinRoom(room));
        Pump();
        ASSERT_TRUE(b.client->InRoom());
        const int actor = b.client->localActorNumber();
        // The counters run on through all rounds, so each round compares the difference.
        const auto refusedBefore = hooks->stats().ticketsRefused;
        const auto rejoinsBefore = relayPtr->core().stats().rejoins;

        b.link->SetCut(true);
        // Waits until the relay has noticed the loss and told the others that the player is away.
        // Only from then on is there a kept place to return to.
        ASSERT_TRUE(Until([&] { return a.rec.Saw("away " + std::to_string(actor)); }, 15000));
        // Changed while the line is still cut, so the rejoin can only present this ticket and not
        // the one used to join.
        b.client->SetJoinTicket(k.ticket);
        b.link->SetCut(false);
        // Ends when the client is back in or has given up; the checks below tell which of the two
        // happened.
        Until([&] { return b.client->InRoom() || !b.client->IsReconnecting(); }, 10000);
        EXPECT_EQ(b.client->InRoom(), k.back);
        EXPECT_EQ(relayPtr->core().stats().rejoins - rejoinsBefore, k.back ? 1u : 0u);
        EXPECT_EQ(hooks->stats().ticketsRefused - refusedBefore, k.back ? 0u : 1u);
        const Player* seen = a.client->currentRoom()->GetPlayer(actor);
        ASSERT_NE(seen, nullptr) << "a refused rejoin keeps the place for the window";
        // After a refusal the player is still listed but away; after a rejoin it is present under
        // the same actor number.
        EXPECT_EQ(seen->isAway, !k.back);
    }
}

TEST_F(RelayTrustTest, OnlyAValidTicketOfThisBackendLetsAClientIntoARoom) {
    const trust::SigningKey otherBackend = trust::SigningKey::Generate();
    std::string tampered = Ticket("acct-x");
    // Replaces one character by one that surely differs: 'A' becomes 'B', anything else becomes
    // 'A'.
    tampered[3] = tampered[3] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string ticket;
        const char* refusal;  // part of the error text; null: admitted
    } cases[] = {
        {"no ticket", "", "no ticket"},
        {"garbage", "not-a-ticket", "cannot be read"},
        {"foreign backend", trust::JoinTicket::Issue(otherBackend, "acct-x", kWallMs / 1000, 600),
         "not signed"},
        {"altered payload", tampered, "not signed"},
        {"expired", trust::JoinTicket::Issue(backendKey, "acct-x", kWallMs / 1000 - 700, 600), "expired"},
        {"valid", Ticket("acct-x"), nullptr},
    };
    // Connecting succeeds for every case, and CreateRoom returning true means only that the
    // request went out. The ticket is judged when the room is entered, so the verdict shows after
    // Pump.
    for (const Case& c : cases) {
        Member& m = Connect("acct-x", c.ticket);
        ASSERT_TRUE(m.client->CreateRoom(std::string("room ") + c.what, RoomOptions{}));
        Pump();
        if (c.refusal) {
            EXPECT_FALSE(m.client->InRoom()) << c.what;
            EXPECT_EQ(m.rec.lastError, ErrorCode::NotAuthorized) << c.what;
            EXPECT_NE(m.rec.lastErrorText.find(c.refusal), std::string::npos)
                << c.what << ": " << m.rec.lastErrorText;
        } else {
            EXPECT_TRUE(m.client->InRoom()) << c.what << ": " << m.rec.lastErrorText;
        }
    }
    // The five refusals are the missing, unreadable, foreign, altered and expired tickets.
    EXPECT_EQ(hooks->stats().ticketsRefused, 5u);
    EXPECT_EQ(hooks->stats().ticketsAccepted, 1u);
}

// Options without any ticket key switch the check off, so a client with an empty ticket still gets
// into a room.
TEST_F(RelayTrustTest, WithoutATicketKeyJoinsAreLetInAsBefore) {
    relay::RelayTrust::Options options;
    options.recordKey = recordKey;
    relay::RelayTrust open(std::move(options), relayPtr->core());
    relayPtr->core().SetHooks(&open);
    Member& m = Connect("", "");
    ASSERT_TRUE(m.client->CreateRoom("dev", RoomOptions{}));
    Pump();
    EXPECT_TRUE(m.client->InRoom());
    // The local hooks end with this test, so the core must be pointed back at the fixture's.
    relayPtr->core().SetHooks(hooks.get());
}

// Three heroes and one bot make four characters, so the ranks run down from 4 as they fall, and
// the last one standing holds rank 1.
TEST_F(RelayTrustTest, EachPlayerGetsItsRankBeforeTheAnnouncementAndEveryoneTheFinalRecord) {
    Room(3);
    ListCharacters(1);
    Start();
    // The bot goes first (rank 4), then player 3 (reported by its owner), then player 2.
    Announce(1101, 4);
    Report(2, 3001);
    Announce(3001, 3);
    {
        // Player 3's record came before the announcement of its death.
        const auto& events = members[2]->rec.events;
        auto record =
            std::find_if(events.begin(), events.end(), [](const EventData& e) { return e.code == 200; });
        // The bot's death was announced with the same code, so the view id in the second element
        // has to match as well. Get yields a null pointer for another type, hence the test before
        // it is read.
        auto death = std::find_if(events.begin(), events.end(), [](const EventData& e) {
            return e.code == relay::BattleReferee::kHasPlayerDead &&
                   e.content.Get<Value::Array>()->at(1).Get<std::int16_t>() &&
                   *e.content.Get<Value::Array>()->at(1).Get<std::int16_t>() == 3001;
        });
        ASSERT_NE(record, events.end());
        EXPECT_LT(record - events.begin(), death - events.begin());
        ASSERT_EQ(Records(2).size(), 1u);
        // The battle still goes on, so the record that player 3 takes along is not the final one.
        EXPECT_FALSE(Records(2)[0].final);
        EXPECT_EQ(RankIn(Records(2)[0], "acct-3"), 3);
    }
    Report(1, 2001);
    Announce(2001, 2);
    Raise(0, relay::BattleReferee::kEnd, Value(std::int16_t(1001)));

    for (int i = 0; i < 3; ++i) {
        const auto got = Records(i);
        ASSERT_FALSE(got.empty()) << i;
        // Player 3 holds two records by now, the early one and the final one; the last is the one
        // that counts, and both must name the same battle.
        const trust::BattleRecord& last = got.back();
        EXPECT_TRUE(last.final);
        EXPECT_EQ(last.room, "arena");
        EXPECT_EQ(RankIn(last, "acct-1"), 1);
        EXPECT_EQ(RankIn(last, "acct-2"), 2);
        EXPECT_EQ(RankIn(last, "acct-3"), 3);
        EXPECT_EQ(last.ForAccount("acct-2")->hero, 2);
        EXPECT_EQ(last.players.size(), 3u) << "bots are not in the record";
        EXPECT_EQ(last.battleId, got.front().battleId);
    }
    // The bot and players 3 and 2 were announced; the winner's rank follows from the count and is
    // not among the accepted ones.
    EXPECT_EQ(hooks->stats().referee.ranksAccepted, 3u);
    EXPECT_EQ(hooks->stats().referee.refused(), 0u);
    EXPECT_EQ(hooks->stats().battlesFinished, 1u);
}

// Each false announcement breaks one rule, so each counter must stand at exactly 1. None of them
// may reach the final record.
TEST_F(RelayTrustTest, FalseRanksFromTheMasterAreLeftOutAndCounted) {
    Room(4);
    ListCharacters(0);
    Start();
    // Player 4 never died: its owner reported nothing.
    Announce(4001, 4);
    // Player 3 died, but the master claims a better rank than the count standing.
    Report(2, 3001);
    Announce(3001, 1);
    // Announced again.
    Announce(3001, 2);
    // Not the master.
    Report(1, 2001);
    Announce(2001, 2, 1);
    // The real announcement of player 2 (two standing: 1 and 2), which ends the battle.
    Announce(2001, 2);

    // That rank 2 was accepted for player 2 shows that characters 4001 and 3001 no longer counted
    // as standing, although their own ranks were refused.
    const auto& s = hooks->stats().referee;
    EXPECT_EQ(s.ranksNotDead, 1u);
    EXPECT_EQ(s.ranksOutOfOrder, 1u);
    EXPECT_EQ(s.ranksTwice, 1u);
    EXPECT_EQ(s.ranksNotMaster, 1u);
    EXPECT_EQ(s.ranksAccepted, 1u);
    // Read before any end event is raised: the battle closes by itself once a single character is
    // left.
    const auto final = Records(0).back();
    ASSERT_TRUE(final.final);
    EXPECT_EQ(RankIn(final, "acct-1"), 1);
    EXPECT_EQ(RankIn(final, "acct-2"), 2);
    EXPECT_EQ(RankIn(final, "acct-3"), 0) << "a false rank is left out";
    EXPECT_EQ(RankIn(final, "acct-4"), 0) << "a player that did not die holds no rank";
    // A winner the count does not show is counted too.
    Raise(0, relay::BattleReferee::kEnd, Value(std::int16_t(4001)));
    EXPECT_EQ(hooks->stats().referee.falseWinners, 1u);
}

// The hero and two bots make three characters. The bots fall with ranks 3 and 2 and need no
// owner's report, which leaves the hero with rank 1.
TEST_F(RelayTrustTest, TheMastersOwnHeroIsCountedFromItsWordAndWinsASoloBattle) {
    Room(1);
    // The master's hero is in no list it sends; only its own word says it is in the battle.
    Raise(0, relay::BattleReferee::kInstantiated, Value(std::int32_t(1)), ReceiverGroup::MasterClient);
    nlohmann::json bots = {{"Items",
                            {{{"viewId", 1002}, {"actorNumber", 4}, {"heroLevel", 1}},
                             {{"viewId", 1003}, {"actorNumber", 5}, {"heroLevel", 1}}}}};
    // Addressed to the others, of whom there are none in a room of one. The relay still has to
    // take the list into its count, or rank 3 would not fit.
    Raise(0, relay::BattleReferee::kSpawnBots, Value(bots.dump()), ReceiverGroup::Others);
    Start();
    Announce(1003, 3);
    Announce(1002, 2);
    const auto got = Records(0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].final);
    EXPECT_EQ(RankIn(got[0], "acct-1"), 1);
    EXPECT_EQ(hooks->stats().referee.refused(), 0u);
    // No list ever named view 1001, so the referee first meets this id here, after the battle is
    // over.
    Raise(0, relay::BattleReferee::kEnd, Value(std::int16_t(1001)));
    EXPECT_EQ(hooks->stats().referee.falseWinners, 0u) << "the winner's view id is bound when it is named";
}

// Leaving stands in for the owner's report: rank 3 is accepted although nobody reported 3001 dead,
// unlike a player who is still in the room.
TEST_F(RelayTrustTest, ALeaverIsRankedOutByTheMasterWithoutAReport) {
    Room(3);
    ListCharacters(0);
    Start();
    members[2]->client->LeaveRoom();
    // The relay must have handled the departure before the announcement arrives.
    Pump();
    Announce(3001, 3);
    EXPECT_EQ(hooks->stats().referee.ranksAccepted, 1u);
    EXPECT_EQ(hooks->stats().referee.refused(), 0u);
}

}  // namespace
}  // namespace kestrel::test
