#include "server/backend/GroupCommit.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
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
                    if (k % 5 == 0) throw std::runtime_error("refused");
                });
            } catch (const std::runtime_error&) {
                ++refused;
            }
        });
    }
    while (writer.waiting() < 20) std::this_thread::yield();
    release = true;
    first.join();
    for (auto& t : others) t.join();

    EXPECT_EQ(refused.load(), 4);
    std::vector<int> expected;
    for (int k = 0; k <= 20; ++k)
        if (k == 0 || k % 5 != 0) expected.push_back(k);
    EXPECT_EQ(Committed(), expected);
    EXPECT_EQ(writer.applied(), 21u);
    EXPECT_EQ(writer.commits(), 2u);  // the first alone, then the twenty together
}

INSTANTIATE_TEST_SUITE_P(Engines, GroupCommitTest,
                         ::testing::Values(test::TestEngine::Sqlite, test::TestEngine::Postgres),
                         [](const auto& info) { return test::EngineName(info.param); });

}  // namespace
}  // namespace kestrel::backend
