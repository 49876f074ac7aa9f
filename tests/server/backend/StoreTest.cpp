/*
 * Checks the account storage from the SQL text up to concurrent writers: migrations, the account
 * tables, request limits shared through the database, and the splitting of an account's state into
 * parts. The fixture gives each test a migrated database of its own, and tests about several
 * processes open it a second time. Concurrent cases rely on read-then-write requests whose final
 * count reveals a lost or doubled update. The last tests need no database, as they compare
 * in-memory state or translated text.
 */
#include "server/backend/AccountState.h"
#include "server/backend/AccountStore.h"
#include "server/backend/GroupCommit.h"
#include "server/backend/PgDatabase.h"
#include "server/backend/RateLimiter.h"
#include "server/backend/Schema.h"
#include "server/backend/SqlError.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace kestrel::backend {
namespace {

// Everything here runs on both engines; a "process" is a database handle with its own pool
// and writer, sharing nothing with the other but the database.
class StoreTest : public ::testing::TestWithParam<test::TestEngine> {
protected:
    void SetUp() override {
        if (GetParam() == test::TestEngine::Postgres && test::TestPostgresUrl().empty())
            GTEST_SKIP() << test::kNoPostgres;
        store_ = std::make_unique<test::TestDatabase>(GetParam());
        db_ = store_->Open();
        auto c = db_->Connect();
        Schema::Migrate(*c);
    }
    bool postgres() const { return GetParam() == test::TestEngine::Postgres; }

    // Declared before db_ so that it is destroyed after it: the handle closes before the test
    // database it came from goes away, with no TearDown needed.
    std::unique_ptr<test::TestDatabase> store_;
    std::unique_ptr<SqlDatabase> db_;
};

TEST_P(StoreTest, MigrationsRunOnceAndTheAccountTablesWorkThrough) {
    auto c = db_->Connect();
    // Migrate returns the version it found, not the one it reached, so an up-to-date database
    // answers with the latest version.
    EXPECT_EQ(Schema::Migrate(*c), Schema::LatestVersion());  // already done by SetUp: nothing runs

    c->Begin();
    AccountStore s(*c);
    s.CreateAccount("u1", "dev1", "Ann", 100);
    s.CreateAccount("u2", "dev2", "Bob", 100);
    s.CreateAccount("u3", "dev3", "Cid", 100);
    s.Save("u1", "Ann", "FR", 30, true, 5'000'000'000, 101);  // a time past 32 bits
    s.Save("u2", "Bob", "DE", 30, true, 4'000'000'000, 101);
    s.Save("u3", "Cid", "FR", 99, false, 1, 101);  // not created yet: on no board
    s.AddSession("tok", "u1", 200);
    s.AddLedger("u1", "coin", 5, 5, "X", "", 101);
    s.AddLedger("u1", "coin", -2, 3, "X", "", 102);
    s.SaveReply("u1", "key", 200, "body", 101);
    // The same user and key a second time must be an error and not an overwrite, unlike SavePart,
    // which replaces what is there.
    EXPECT_THROW(s.SaveReply("u1", "key", 200, "again", 101), SqlError);
    c->Rollback();  // the failed insert leaves a PostgreSQL transaction unusable

    // The same ids and device names can be created again only because the rollback removed
    // everything above. The store object stays usable, as it works on the connection and not on
    // one transaction.
    c->Begin();
    s.CreateAccount("u1", "dev1", "Ann", 100);
    s.CreateAccount("u2", "dev2", "Bob", 100);
    s.Save("u1", "Ann", "FR", 30, true, 5'000'000'000, 101);
    s.Save("u2", "Bob", "DE", 30, true, 4'000'000'000, 101);
    s.SavePart("u1", "heroes", "[1]");
    s.SavePart("u1", "user", "{\"a\":1}");
    s.SavePart("u1", "user", "{\"a\":2}");  // replaces the part
    s.AddSession("tok", "u1", 200);
    s.AddLedger("u1", "coin", 5, 5, "X", "", 101);
    s.AddLedger("u1", "coin", -2, 3, "X", "", 102);
    s.SaveReply("u1", "key", 201, "body", 101);
    c->Commit();

    c->BeginRead();
    EXPECT_EQ(s.FindUserByDevice("dev1"), "u1");
    EXPECT_EQ(s.FindUserByDevice("nope"), std::nullopt);
    auto u1 = s.Load("u1");
    EXPECT_EQ(u1->trophiesAt, 5'000'000'000);
    EXPECT_EQ(u1->parts, (std::map<std::string, std::string>{{"heroes", "[1]"}, {"user", "{\"a\":2}"}}));
    EXPECT_EQ(s.Load("u1", {"user", "boxes"})->parts,
              (std::map<std::string, std::string>{{"user", "{\"a\":2}"}}));  // only what was asked for
    EXPECT_TRUE(s.Load("u2")->parts.empty());
    EXPECT_EQ(s.UserForToken("tok", 199), "u1");
    EXPECT_EQ(s.UserForToken("tok", 200), std::nullopt);  // expired at its time
    auto reply = s.FindReply("u1", "key");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 201);
    // An empty country means everyone. Both accounts have 30 trophies, so u2, who reached them at
    // 4'000'000'000, comes before u1 at 5'000'000'000. The rolled-back u3 is gone.
    auto board = s.Leaderboard("", 10);
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].userId, "u2");  // equal trophies: who got there first
    EXPECT_EQ(board[1].trophiesAt, 5'000'000'000);
    EXPECT_EQ(s.Leaderboard("FR", 10).size(), 1u);
    // The two entries of 5 and -2 must both survive as separate rows: count 2, sum 3.
    auto& sum = c->Prepare("SELECT COUNT(*), SUM(delta) FROM ledger WHERE user_id = ?");
    sum.Bind(1, std::string_view("u1"));
    ASSERT_TRUE(sum.Step());
    EXPECT_EQ(sum.ColumnInt(0), 2);
    EXPECT_EQ(sum.ColumnInt(1), 3);
    c->Commit();
}

TEST_P(StoreTest, TwoProcessesChangingOneAccountApplyEveryChange) {
    {
        auto c = db_->Connect();
        c->Begin();
        AccountStore(*c).CreateAccount("u", "d", "N", 1);
        AccountStore(*c).SavePart("u", "n", "0");
        c->Commit();
    }
    auto other = store_->Open();
    ConnectionPool poolA(*db_), poolB(*other);
    // On PostgreSQL one of them also commits three batches at once.
    GroupCommitter a(poolA, 512, postgres() ? 3 : 1), b(poolB);
    // 6 threads of 30 requests each must leave the counter at 180. Every pair of requests that
    // read the same value would cost one increment.
    const int threads = 6, each = 30;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Threads 0 and 3 write through b and the other four through a, so requests compete
            // both within one writer and between the two.
            GroupCommitter& writer = t % 3 ? a : b;
            for (int i = 0; i < each; ++i)
                writer.Run([](SqlConnection& c) {
                    AccountStore s(c);
                    // The read and the write have to belong to one transaction that excludes other
                    // writers of this account. Otherwise two requests could both read 7 and both
                    // store 8.
                    const int value = std::stoi(s.Load("u")->parts.at("n"));  // read, then write back
                    s.SavePart("u", "n", std::to_string(value + 1));
                });
        });
    for (auto& w : workers) w.join();
    auto c = db_->Connect();
    c->BeginRead();
    EXPECT_EQ(AccountStore(*c).Load("u")->parts.at("n"), std::to_string(threads * each));
    c->Commit();
}

TEST_P(StoreTest, ARequestLimitHoldsAcrossProcessesAndRestartsEachMinute) {
    auto other = store_->Open();
    ConnectionPool poolA(*db_), poolB(*other);
    SharedRateLimiter a(poolA, "account", 5), b(poolB, "account", 5);
    SharedRateLimiter otherScope(poolB, "device", 5);
    // A multiple of 60, so t and t + 1 share a minute and t + 60 starts a new one.
    const std::int64_t t = 60 * 1000;
    int allowed = 0;
    // Eight calls alternate between the two limiters. If each kept its own count, all eight would
    // pass, as neither sees more than four; a shared count stops at five.
    for (int i = 0; i < 4; ++i) allowed += a.Allow("u", t) + b.Allow("u", t + 1);
    EXPECT_EQ(allowed, 5);
    EXPECT_TRUE(otherScope.Allow("u", t));  // another limit's count of the same key
    EXPECT_TRUE(a.Allow("v", t));
    EXPECT_TRUE(b.Allow("u", t + 60));  // the next minute
}

// Two writers that lock two accounts in opposite orders: the database breaks the deadlock by
// aborting one batch, which its writer runs again; both requests end applied.
TEST_P(StoreTest, ABatchAbortedByADeadlockIsRunAgain) {
    if (!postgres()) GTEST_SKIP() << "SQLite admits one writer at a time: no deadlock to break";
    {
        auto c = db_->Connect();
        c->Begin();
        for (const char* id : {"x", "y"}) {
            AccountStore(*c).CreateAccount(id, std::string("d") + id, "N", 1);
            AccountStore(*c).SavePart(id, "n", "0");
        }
        c->Commit();
    }
    auto other = store_->Open();
    ConnectionPool poolA(*db_), poolB(*other);
    GroupCommitter a(poolA), b(poolB);
    std::mutex m;
    std::condition_variable cv;
    int locked = 0;
    // Reads the counter and writes it back plus one. The writer's transaction keeps the account
    // locked until it ends, which is what lets two of these in opposite orders block each other.
    auto bump = [](AccountStore& s, const char* id) {
        const int value = std::stoi(s.Load(id)->parts.at("n"));
        s.SavePart(id, "n", std::to_string(value + 1));
    };
    auto work = [&](const char* first, const char* second, std::atomic<int>& runs) {
        return [&, first, second](SqlConnection& c) {
            AccountStore s(c);
            bump(s, first);
            // The counter lives outside the request, so it survives a rerun. An aborted batch must
            // skip this block: a second pass would raise locked to 3, and the wait for exactly 2
            // would never end.
            if (runs++ == 0) {  // the first run waits until both hold their first lock
                std::unique_lock lock(m);
                ++locked;
                cv.notify_all();
                // Waiting here makes the deadlock certain. Without it one batch could finish
                // before the other began, and no retry would happen.
                cv.wait(lock, [&] { return locked == 2; });
            }
            bump(s, second);
        };
    };
    std::atomic<int> runsA{0}, runsB{0};
    std::thread ta([&] { a.Run(work("x", "y", runsA)); });
    std::thread tb([&] { b.Run(work("y", "x", runsB)); });
    ta.join();
    tb.join();
    // One victim is enough to break the cycle, so exactly one of the two writers runs its batch
    // again.
    EXPECT_EQ(a.retries() + b.retries(), 1u);
    auto c = db_->Connect();
    c->BeginRead();
    // Both requests raise both accounts from 0, so 2 means each was applied once. The work of the
    // aborted run must have been undone, or a counter would reach 3.
    EXPECT_EQ(AccountStore(*c).Load("x")->parts.at("n"), "2");
    EXPECT_EQ(AccountStore(*c).Load("y")->parts.at("n"), "2");
    c->Commit();
}

TEST_P(StoreTest, ACommitOfAFailedTransactionFailsAndADroppedConnectionComesBack) {
    if (!postgres()) GTEST_SKIP() << "PostgreSQL behaviour: SQLite undoes only the failed statement";
    auto c = db_->Connect();
    c->Begin();
    AccountStore(*c).CreateAccount("u", "d", "N", 1);
    // The duplicate insert puts the PostgreSQL transaction into its failed state, in which nothing
    // can be committed any more.
    EXPECT_THROW(AccountStore(*c).CreateAccount("u", "d", "N", 1), SqlError);
    // PostgreSQL reports no error when COMMIT ends a failed transaction, so the connection has to
    // notice the different answer and throw. Otherwise a caller would take the lost change for
    // saved.
    EXPECT_THROW(c->Commit(), SqlError);  // the server answers a plain ROLLBACK here
    c->Rollback();

    auto& pid = c->Prepare("SELECT pg_backend_pid()");
    ASSERT_TRUE(pid.Step());
    // Copied out before the backend is terminated, as the statement belongs to the connection
    // about to be lost.
    const std::int64_t id = pid.ColumnInt(0);
    auto admin = db_->Connect();
    admin->Prepare("SELECT pg_terminate_backend(?)").Bind(1, id).Step();
    // The first statement after the loss must throw and not be repeated silently: the caller has
    // to learn that its connection, and any transaction on it, is gone. Only the next statement
    // gets the new connection.
    EXPECT_THROW(c->Prepare("SELECT 1").Step(), SqlError);
    EXPECT_TRUE(c->Prepare("SELECT 1").Step());  // reconnected outside a transaction
    c->BeginRead();
    // The account was created only in the transaction that failed, so nothing of it may remain.
    EXPECT_EQ(AccountStore(*c).Load("u"), std::nullopt);
    c->Commit();
}

// A database of the older schema, where each account's state is one JSON document, migrates to
// one row per part: the state reads back whole. A document that cannot be split stops the step
// and leaves the database as it was.
TEST_P(StoreTest, AnAccountStoredAsOneDocumentMovesIntoItsParts) {
    AccountState state;
    state.user.displayName = "Ann";
    state.user.coin = 120;
    state.heroes = {GsHeroData{2, 3, 40, 55}};
    state.pendingBoxes = {2, 3};
    state.trophiesChangedAt = 77;
    // Builds a database at schema version 3 with one account holding the given document. It
    // returns the test database, the handle and the connection together, because the connection is
    // of use only while the other two live.
    auto oldDatabase = [&](const std::string& document) {
        auto fresh = std::make_unique<test::TestDatabase>(GetParam());
        auto db = fresh->Open();
        auto c = db->Connect();
        // Stops at version 3, the last with the whole state in one column. The 0 returned is the
        // version of a database that was never migrated.
        EXPECT_EQ(Schema::Migrate(*c, 3), 0);
        c->Begin();
        c->Prepare(
             "INSERT INTO accounts (user_id, device_hash, display_name, trophies_at, state, created_at, "
             "updated_at) VALUES ('u1', 'd1', 'Ann', 77, ?, 1, 1)")
            .Bind(1, document)
            .Step();
        c->Commit();
        return std::make_tuple(std::move(fresh), std::move(db), std::move(c));
    };

    auto [fresh, db, c] = oldDatabase(nlohmann::json(state).dump());
    EXPECT_EQ(Schema::Migrate(*c), 3);
    c->BeginRead();
    auto row = AccountStore(*c).Load("u1");
    ASSERT_TRUE(row);
    // Every part gets a row, including those left at their defaults here.
    EXPECT_EQ(row->parts.size(), StoredAccount::AllParts().size());
    // Compared as JSON, which covers every field that is stored, including the ones this test
    // never sets.
    EXPECT_EQ(nlohmann::json(StoredAccount(row->parts, row->trophiesAt).state), nlohmann::json(state));
    c->Commit();

    auto [brokenStore, brokenDb, broken] = oldDatabase("not a document");
    EXPECT_THROW(Schema::Migrate(*broken), SqlError);
    // Asking for version 3 again runs nothing and reports what is there. An answer of 3 shows that
    // the failed step did not record a newer version.
    EXPECT_EQ(Schema::Migrate(*broken, 3), 3);  // still at the older version, the document kept
    auto& kept = broken->Prepare("SELECT state FROM accounts WHERE user_id = 'u1'");
    ASSERT_TRUE(kept.Step());
    EXPECT_EQ(kept.ColumnText(0), "not a document");
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreTest,
                         ::testing::Values(test::TestEngine::Sqlite, test::TestEngine::Postgres),
                         [](const auto& info) { return test::EngineName(info.param); });

// Only the parts that changed since they were loaded are written back, and a part that was not
// loaded never is; a new account writes every part once.
TEST(StoredAccountParts, OnlyChangedLoadedPartsAreWrittenBack) {
    AccountState state;
    state.heroes = {GsHeroData{1, 1, 0, 0}};
    std::map<std::string, std::string> stored;
    StoredAccount created(state);
    for (const auto& [part, text] : created.TakeChangedParts()) stored[part] = text;
    EXPECT_EQ(stored.size(), StoredAccount::AllParts().size());
    // Taking the changes also makes them the new baseline, so a second call without edits returns
    // nothing. A caller that fails to save what it took cannot get it again this way.
    EXPECT_TRUE(created.TakeChangedParts().empty());

    // Differs from the text written above in its spacing only. Comparing raw text would report
    // heroes as changed, so the comparison must go by value.
    stored["heroes"] =
        "[ {\"index\": 1, \"heroLevel\": 1, \"heroCard\": 0, \"trophies\": 0} ]";  // same value
    StoredAccount all(stored, 5);
    EXPECT_EQ(all.state.trophiesChangedAt, 5);
    EXPECT_TRUE(all.TakeChangedParts().empty());
    all.state.user.coin += 10;
    all.state.boxes.push_back({});
    std::vector<std::string> names;
    for (const auto& [part, text] : all.TakeChangedParts()) names.push_back(part);
    // Only the two edited parts appear, user before boxes; heroes was loaded but not touched.
    EXPECT_EQ(names, (std::vector<std::string>{"user", "boxes"}));

    // The third argument names the parts that count as loaded, even though the map holds all of
    // them.
    StoredAccount someParts(stored, 5, {"user"});
    someParts.state.user.gem = 3;
    someParts.state.heroes.clear();  // not loaded: never written back
    auto changed = someParts.TakeChangedParts();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].first, "user");
}

TEST(PostgresText, PlaceholdersPasswordsAndTranslatedMigrations) {
    int n = 0;
    // The quoted question mark is data and stays as it is, so the third one in the text becomes
    // $2. The counter is passed by reference and ends at the number of placeholders.
    EXPECT_EQ(PgDatabase::NumberPlaceholders("SELECT a FROM t WHERE b = ? AND c = '?' AND d = ?", n),
              "SELECT a FROM t WHERE b = $1 AND c = '?' AND d = $2");
    EXPECT_EQ(n, 2);
    struct Case {
        const char* url;
        const char* shown;
    };
    // The password can sit before the @ or in the query string, and both must be masked. URLs
    // without one come back unchanged, and the parameters around a masked one are kept.
    for (const Case& c :
         {Case{"postgresql://u:secret@h:5432/db", "postgresql://u:***@h:5432/db"},
          Case{"postgresql://u@h/db", "postgresql://u@h/db"},
          Case{"postgresql://h/db?host=/tmp/x", "postgresql://h/db?host=/tmp/x"},
          Case{"postgresql://h/db?password=pw&user=u", "postgresql://h/db?password=***&user=u"},
          Case{"postgresql://u@h/db?password=pw", "postgresql://u@h/db?password=***"}})
        EXPECT_EQ(PgDatabase::WithoutPassword(c.url), c.shown) << c.url;
    // The primary key form has to be recognised as a whole, since it becomes an identity column
    // while a plain INTEGER becomes BIGINT. Only the full word counts, so INTEGERS stays. BIGINT
    // is needed because a PostgreSQL INTEGER has 32 bits and times such as 5'000'000'000 do not
    // fit.
    EXPECT_EQ(Schema::ForPostgres("id INTEGER PRIMARY KEY, n INTEGER NOT NULL, INTEGERS TEXT"),
              "id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, n BIGINT NOT NULL, INTEGERS TEXT");
    // WITHOUT ROWID exists only in SQLite, so it is dropped, and the space before it goes too.
    EXPECT_EQ(Schema::ForPostgres("CREATE TABLE t (k TEXT PRIMARY KEY) WITHOUT ROWID;"),
              "CREATE TABLE t (k TEXT PRIMARY KEY);");
}

}  // namespace
}  // namespace kestrel::backend
