#include "server/backend/GroupCommit.h"
#include "server/backend/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kestrel::backend {
namespace {

class GroupCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() /
                ("kestrel-group-commit-" + std::to_string(::getpid()) + ".db");
        Remove();
        db_ = std::make_unique<SqliteDatabase>(path_.string(), false);
        pool_ = std::make_unique<ConnectionPool>(*db_);
        auto c = pool_->Acquire();
        c->ExecuteScript("CREATE TABLE t (k INTEGER PRIMARY KEY, v INTEGER NOT NULL)");
    }
    void TearDown() override {
        pool_.reset();
        db_.reset();
        Remove();
    }
    void Remove() {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_.string() + suffix);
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

    std::filesystem::path path_;
    std::unique_ptr<SqliteDatabase> db_;
    std::unique_ptr<ConnectionPool> pool_;
};

TEST_F(GroupCommitTest, ARequestReturnsWithItsChangeCommittedAndAFailureUndoesOnlyItsOwn) {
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

TEST_F(GroupCommitTest, RequestsArrivingDuringACommitShareTheNextOne) {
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

}  // namespace
}  // namespace kestrel::backend
