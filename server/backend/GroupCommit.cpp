/*
 * Funnels writes from many threads into shared transactions. Submit queues an Item, a writer
 * thread in Loop takes a batch, and ApplyBatch runs it through TryBatch, again after a conflict;
 * the finished items then go to the completion thread, where Complete calls their callbacks. The
 * queue and counters sit under mutex_ and the finished list under finishedMutex_, and neither lock
 * is held while SQL or a callback runs. Shutdown follows the same path: the writers drain the
 * queue, then the completion thread drains the finished list.
 */
#include "server/backend/GroupCommit.h"

#include "platform/base/Log.h"
#include "server/backend/SqlError.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>

namespace kestrel::backend {

// Owned by whichever list holds its raw pointer. `error` is written by the one writer that took
// the item and read after the handover under finishedMutex_, so it needs no lock of its own.
struct GroupCommitter::Item {
    Work work;
    Done done;
    std::exception_ptr error;
};

GroupCommitter::GroupCommitter(ConnectionPool& pool, std::size_t maxBatch, int writers)
    : maxBatch_(maxBatch == 0 ? 1 : maxBatch) {
    // Opened here, in the caller's order, not racing its other connections.
    for (int i = 0; i < std::max(1, writers); ++i) leases_.push_back(pool.Acquire());
    completer_ = std::thread([this] { Complete(); });
    // Each thread keeps a reference into leases_, so that vector must not grow after this point.
    for (auto& lease : leases_) threads_.emplace_back([this, &lease] { Loop(*lease); });
}

GroupCommitter::~GroupCommitter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();  // each drains the queue before it returns
    {
        std::lock_guard lock(finishedMutex_);
        // Set only once the writers are joined: Complete returns when it sees this flag and an
        // empty list, and a batch handed over after that would never get its callbacks.
        finishedStop_ = true;
    }
    finishedReady_.notify_all();
    completer_.join();  // and every outcome is delivered
}

void GroupCommitter::Submit(Work work, Done done) {
    auto item = std::make_unique<Item>();
    item->work = std::move(work);
    item->done = std::move(done);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(item.release());
    }
    wake_.notify_one();
}

// Blocks until the callback has run, which is why `work` and `outcome` can be captured by
// reference. Calling it from a Done callback would wait forever, since the completion thread is
// the one that must fulfil the promise.
void GroupCommitter::Run(const Work& work) {
    std::promise<void> outcome;
    auto finished = outcome.get_future();
    Submit([&work](SqlConnection& c) { work(c); },
           [&outcome](std::exception_ptr error) {
               if (error)
                   outcome.set_exception(error);
               else
                   outcome.set_value();
           });
    finished.get();
}

std::size_t GroupCommitter::commits() const {
    std::lock_guard lock(mutex_);
    return commits_;
}

std::size_t GroupCommitter::applied() const {
    std::lock_guard lock(mutex_);
    return applied_;
}

std::size_t GroupCommitter::retries() const {
    std::lock_guard lock(mutex_);
    return retries_;
}

std::size_t GroupCommitter::waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void GroupCommitter::Loop(SqlConnection& c) {
    std::vector<Item*> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, nothing left
            // With 700 items waiting and maxBatch_ at 512, this takes the oldest 512 and leaves
            // 188 for the next round or another writer.
            std::size_t take = std::min(queue_.size(), maxBatch_);
            batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
        }
        ApplyBatch(c, batch);
        {
            std::lock_guard lock(mutex_);
            ++commits_;
            applied_ += batch.size();
        }
        {
            std::lock_guard lock(finishedMutex_);
            finished_.insert(finished_.end(), batch.begin(), batch.end());
        }
        finishedReady_.notify_one();
        batch.clear();
    }
}

void GroupCommitter::Complete() {
    std::vector<Item*> items;
    for (;;) {
        {
            std::unique_lock lock(finishedMutex_);
            finishedReady_.wait(lock, [&] { return finishedStop_ || !finished_.empty(); });
            if (finished_.empty()) return;  // stopping, nothing left
            items.swap(finished_);
        }
        for (Item* item : items) {
            std::unique_ptr<Item> owned(item);
            try {
                if (owned->done) owned->done(owned->error);
            } catch (const std::exception& e) {
                Log::Error("a request's completion failed: {0}", e.what());
            } catch (...) {
                Log::Error("a request's completion failed");
            }
        }
        items.clear();
    }
}

// Returns once the outcome of the batch is final. Conflicts allow eight attempts with seven waits
// between them, from 400 microseconds after the first to 25.6 ms after the seventh, about 51 ms in
// all; after that the items get the last conflict as their error.
void GroupCommitter::ApplyBatch(SqlConnection& c, std::vector<Item*>& batch) {
    constexpr int kAttempts = 8;
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr conflict;
        if (TryBatch(c, batch, conflict)) return;
        if (attempt == kAttempts) {
            for (Item* item : batch) item->error = conflict;
            return;
        }
        {
            std::lock_guard lock(mutex_);
            ++retries_;
        }
        // The other transaction usually needs only a moment to finish; waiting a little longer
        // each time keeps two writers from colliding in step again.
        std::this_thread::sleep_for(std::chrono::microseconds(200 << attempt));
    }
}

// True means the outcome is settled, not that it succeeded: the errors are in the items. False
// means the rollback also dropped the items that had worked, so the whole batch has to run again.
bool GroupCommitter::TryBatch(SqlConnection& c, std::vector<Item*>& batch, std::exception_ptr& conflict) {
    auto isConflict = [](const std::exception_ptr& e) {
        try {
            std::rethrow_exception(e);
        } catch (const SqlError& s) {
            return s.conflict();
        } catch (...) {
            return false;
        }
    };
    auto isDuplicate = [](const std::exception_ptr& e) {
        try {
            std::rethrow_exception(e);
        } catch (const SqlError& s) {
            return s.duplicate();
        } catch (...) {
            return false;
        }
    };
    auto abandon = [&](std::exception_ptr e) {
        conflict = e;
        try {
            c.Rollback();
        } catch (const std::exception& r) {
            Log::Error("rollback of a conflicting batch failed: {0}", r.what());
        }
        return false;
    };
    for (Item* item : batch) item->error = nullptr;
    try {
        c.Begin();
    } catch (...) {
        for (Item* item : batch) item->error = std::current_exception();
        return true;
    }
    std::exception_ptr failure;
    for (Item* item : batch) {
        // Only a duplicate key leads to the second run. If that one hits a duplicate too, the loop
        // ends with the error still set and the request fails alone.
        for (int run = 0; run < 2; ++run) {
            item->error = nullptr;
            try {
                c.ExecuteScript("SAVEPOINT request");
                item->work(c);
                c.ExecuteScript("RELEASE request");
            } catch (...) {
                item->error = std::current_exception();
                if (isConflict(item->error)) return abandon(item->error);
                try {
                    // ROLLBACK TO undoes the work but leaves the savepoint standing, so it is
                    // released as well before the next item sets its own.
                    c.ExecuteScript("ROLLBACK TO request");
                    c.ExecuteScript("RELEASE request");
                } catch (...) {
                    failure = std::current_exception();  // the transaction itself is gone
                    break;
                }
                if (isDuplicate(item->error)) continue;  // the other row is visible now
            }
            break;
        }
        if (failure) break;
    }
    if (!failure) {
        try {
            const auto start = std::chrono::steady_clock::now();
            c.Commit();
            commitTimes_.Observe(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            return true;
        } catch (...) {
            failure = std::current_exception();
            if (isConflict(failure)) return abandon(failure);
        }
    }
    // Nothing of the batch is kept: every request in it learns that it failed.
    for (Item* item : batch) item->error = failure;
    try {
        c.Rollback();
    } catch (const std::exception& e) {
        Log::Error("rollback of a failed batch failed: {0}", e.what());
    }
    return true;
}

}  // namespace kestrel::backend
