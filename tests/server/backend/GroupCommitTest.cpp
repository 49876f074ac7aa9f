/*
 * Runs GroupCommitter on SQLite and PostgreSQL, with requests that are lambdas inserting keys into
 * a small table through the connection they are handed. Results are judged by reading that table
 * back over a separate connection, so only what was really committed counts. Where the order of
 * events matters, a request spins on an atomic flag inside the writer until the test lets it go,
 * which fixes what is queued at that moment without relying on sleeps.
 */
#include "server/backend/GroupCommit.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kestrel::backend {
namespace {

class GroupCommitTest : public ::testing::TestWithParam<test::TestEngine> {
protected:
    void SetUp() override {
        if (GetParam() == test::TestEngine::Postgres && test::TestPostgresUrl().empty())
            GTEST_SKIP() << test::kNoPostgres;
        store_ = std::make_unique<test::TestDatabase>(GetParam());
        db_ = store_->Open();
        pool_ = std::make_unique<ConnectionPool>(*db_);
        auto c = pool_->Acquire();
        c->ExecuteScript("CREATE TABLE t (k INTEGER PRIMARY KEY, v INTEGER NOT NULL)");
    }
    // Undoes SetUp in reverse, since the pool was built on the database handle and the handle was
    // opened from the test database. GoogleTest also calls this after a skip in SetUp, when all
    // three pointers are still null and reset() does nothing.
    void TearDown() override {
        pool_.reset();
        db_.reset();
        store_.reset();
    }
    static void Insert(SqlConnection& c, int k) {
        c.Prepare("INSERT INTO t (k, v) VALUES (?, 1)").Bind(1, std::int64_t{k}).Step();
    }
    // What a separate connection sees: only committed rows.
    std::vector<int> Committed() {
        auto c = db_->Connect();
        std::vector<int> keys;
        auto& s = c->Prepare("SELECT k FROM t ORDER BY k");
        while (s.Step()) keys.push_back(static_cast<int>(s.ColumnInt(0)));
        return keys;
    }

    std::unique_ptr<test::TestDatabase> store_;
    std::unique_ptr<SqlDatabase> db_;
    std::unique_ptr<ConnectionPool> pool_;
};

TEST_P(GroupCommitTest, ARequestReturnsWithItsChangeCommittedAndAFailureUndoesOnlyItsOwn) {
    GroupCommitter writer(*pool_);
    writer.Run([](SqlConnection& c) { Insert(c, 1); });
    EXPECT_EQ(Committed(), std::vector<int>{1});
    // The row is inserted before the throw, so its absence below shows a rollback and not merely a
    // request that did nothing. The exception must reach the caller of Run, and the writer must
    // still serve the next request.
    EXPECT_THROW(writer.Run([](SqlConnection& c) {
        Insert(c, 2);
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    writer.Run([](SqlConnection& c) { Insert(c, 3); });
    EXPECT_EQ(Committed(), (std::vector<int>{1, 3}));
}

TEST_P(GroupCommitTest, RequestsArrivingDuringACommitShareTheNextOne) {
    GroupCommitter writer(*pool_);
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::thread first([&] {
        writer.Run([&](SqlConnection& c) {
            Insert(c, 0);
            // Set only once the first request is executing, so the threads started after the wait
            // below cannot join its batch.
            inside = true;
            while (!release) std::this_thread::yield();  // holds the writer while others queue up
        });
    });
    while (!inside) std::this_thread::yield();
    std::vector<std::thread> others;
    std::atomic<int> refused{0};
    for (int k = 1; k <= 20; ++k) {
        others.emplace_back([&, k] {
            try {
                writer.Run([k](SqlConnection& c) {
                    Insert(c, k);
                    // Refuses keys 5, 10, 15 and 20 after their insert, so four changes must be
                    // undone inside a batch whose other sixteen rows are kept.
                    if (k % 5 == 0) throw std::runtime_error("refused");
                });
            } catch (const std::runtime_error&) {
                ++refused;
            }
        });
    }
    while (writer.waiting() < 20) std::this_thread::yield();
    // Released only when all twenty requests are queued. Letting go earlier could spread them over
    // several batches, and the expected count of two commits would no longer be certain.
    release = true;
    first.join();
    for (auto& t : others) t.join();

    EXPECT_EQ(refused.load(), 4);
    std::vector<int> expected;
    for (int k = 0; k <= 20; ++k)
        if (k == 0 || k % 5 != 0) expected.push_back(k);
    EXPECT_EQ(Committed(), expected);
    // Refused requests count as applied too: 1 + 20 = 21.
    EXPECT_EQ(writer.applied(), 21u);
    EXPECT_EQ(writer.commits(), 2u);  // the first alone, then the twenty together
}

// Submit hands the work over and returns; `done` runs once the outcome is final, with the change
// already visible to other connections, or with the error that undid it. A writer destroyed with
// work queued finishes it first.
TEST_P(GroupCommitTest, SubmitReturnsAtOnceAndDoneComesAfterTheCommit) {
    // The promises and the flag are declared outside the block because the writer's callbacks use
    // them, and the writer is destroyed at its closing brace.
    std::promise<std::vector<int>> seen;
    std::promise<std::string> refused;
    std::atomic<bool> release{false};
    {
        GroupCommitter writer(*pool_);
        writer.Submit(
            [&](SqlConnection& c) {
                Insert(c, 1);
                while (!release) std::this_thread::yield();
            },
            [&](std::exception_ptr e) { seen.set_value(e ? std::vector<int>{-1} : Committed()); });
        writer.Submit(
            [](SqlConnection& c) {
                Insert(c, 2);
                throw std::runtime_error("refused");
            },
            [&](std::exception_ptr e) {
                try {
                    if (e) std::rethrow_exception(e);
                    refused.set_value("no error");
                } catch (const std::exception& x) {
                    refused.set_value(x.what());
                }
            });
        EXPECT_EQ(writer.applied(), 0u);  // both still in the writer's hands
        release = true;
        // Blocks until the first callback has run. That callback itself queries the table, so the
        // value is what another connection saw at that very moment: key 1, and no key 2.
        EXPECT_EQ(seen.get_future().get(), std::vector<int>{1});
        EXPECT_EQ(refused.get_future().get(), "refused");

        // An empty callback is allowed. The block ends right after this, so key 3 is found below
        // only if destroying the writer waits for queued work.
        writer.Submit([](SqlConnection& c) { Insert(c, 3); }, {});
    }
    EXPECT_EQ(Committed(), (std::vector<int>{1, 3}));
}

INSTANTIATE_TEST_SUITE_P(Engines, GroupCommitTest,
                         ::testing::Values(test::TestEngine::Sqlite, test::TestEngine::Postgres),
                         [](const auto& info) { return test::EngineName(info.param); });

}  // namespace
}  // namespace kestrel::backend
