#pragma once
#include "server/backend/ConnectionPool.h"
#include "server/backend/Metrics.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrel::backend {

// One writer for the whole database: requests that write hand their work to it, it applies many
// of them in one transaction (each under its own savepoint) and commits once, and each request
// learns its outcome only after the commit that holds its change is durable. Under load a commit (and its
// fsync) is shared by every request that arrived meanwhile; alone, a request commits by itself.
// With several processes on one PostgreSQL database each has its own writer: a batch the
// database aborts against another process's (a deadlock, a serialization failure) is run again
// from its start, a few times at most; a request that lost a race to insert the same unique key
// is run again once inside its batch (it then finds the other process's row).
// An engine that locks rows (PostgreSQL) can take `writers` batches at once, each on its own
// connection: requests of one account in two of them wait for each other on its row lock.
class GroupCommitter {
public:
    explicit GroupCommitter(ConnectionPool& pool, std::size_t maxBatch = 512, int writers = 1);
    ~GroupCommitter();
    GroupCommitter(const GroupCommitter&) = delete;
    GroupCommitter& operator=(const GroupCommitter&) = delete;

    using Work = std::function<void(SqlConnection&)>;
    // Called once the outcome is final, on the committer's completion thread (so the writer goes
    // on with the next batch meanwhile): null after the commit holding the work's change is
    // durable, otherwise the error that undid it. Callbacks run one after another.
    using Done = std::function<void(std::exception_ptr)>;

    // Queues `work` and returns at once; the writer runs it on its connection inside a
    // transaction, then calls `done`. An exception from `work` undoes only that work's changes
    // and is passed to `done`; a failed commit undoes the whole batch and passes its error to
    // every request in it. `work` may run more than once (a batch run again after a conflict):
    // whatever it decides outside the database it should decide once.
    void Submit(Work work, Done done);
    // Submit, then waits for the outcome and throws its error.
    void Run(const Work& work);

    // Transactions committed and requests applied since start.
    std::size_t commits() const;
    std::size_t applied() const;
    // Batches run again after the database aborted them against another transaction.
    std::size_t retries() const;
    // Requests waiting for the writer (not yet in a batch).
    std::size_t waiting() const;
    // How long each commit (with its fsync) took.
    const http::Histogram& commitTimes() const { return commitTimes_; }

private:
    struct Item;
    void Loop(SqlConnection& c);
    void Complete();
    void ApplyBatch(SqlConnection& c, std::vector<Item*>& batch);
    // One attempt: false when the database aborted it for a conflict (nothing of it is kept).
    bool TryBatch(SqlConnection& c, std::vector<Item*>& batch, std::exception_ptr& conflict);

    std::vector<ConnectionPool::Lease> leases_;
    std::size_t maxBatch_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Item*> queue_;  // owned: each is deleted after its `done` ran
    bool stop_ = false;
    std::size_t commits_ = 0;
    std::size_t applied_ = 0;
    std::size_t retries_ = 0;
    http::Histogram commitTimes_;
    std::vector<std::thread> threads_;

    std::mutex finishedMutex_;
    std::condition_variable finishedReady_;
    std::vector<Item*> finished_;  // committed or failed, `done` still to run; owned
    bool finishedStop_ = false;
    std::thread completer_;
};

}  // namespace kestrel::backend
