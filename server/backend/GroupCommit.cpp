#include "server/backend/GroupCommit.h"

#include "platform/base/Log.h"

#include <chrono>
#include <exception>

namespace kestrel::backend {

struct GroupCommitter::Item {
    const std::function<void(SqlConnection&)>* work = nullptr;
    std::exception_ptr error;
    bool done = false;
    std::condition_variable finished;
};

GroupCommitter::GroupCommitter(ConnectionPool& pool, std::size_t maxBatch)
    : lease_(pool.Acquire()),  // opened here, in the caller's order, not racing its other connections
      maxBatch_(maxBatch == 0 ? 1 : maxBatch),
      thread_([this] { Loop(); }) {}

GroupCommitter::~GroupCommitter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void GroupCommitter::Run(const std::function<void(SqlConnection&)>& work) {
    Item item;
    item.work = &work;
    std::unique_lock lock(mutex_);
    queue_.push_back(&item);
    wake_.notify_all();
    item.finished.wait(lock, [&] { return item.done; });
    if (item.error) std::rethrow_exception(item.error);
}

std::size_t GroupCommitter::commits() const {
    std::lock_guard lock(mutex_);
    return commits_;
}

std::size_t GroupCommitter::applied() const {
    std::lock_guard lock(mutex_);
    return applied_;
}

std::size_t GroupCommitter::waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void GroupCommitter::Loop() {
    std::vector<Item*> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, nothing left
            std::size_t take = std::min(queue_.size(), maxBatch_);
            batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
        }
        ApplyBatch(*lease_, batch);
        {
            std::lock_guard lock(mutex_);
            ++commits_;
            applied_ += batch.size();
            for (Item* item : batch) {
                item->done = true;
                item->finished.notify_one();
            }
        }
        batch.clear();
    }
}

void GroupCommitter::ApplyBatch(SqlConnection& c, std::vector<Item*>& batch) {
    try {
        c.Begin();
    } catch (...) {
        for (Item* item : batch) item->error = std::current_exception();
        return;
    }
    std::exception_ptr failure;
    for (Item* item : batch) {
        try {
            c.ExecuteScript("SAVEPOINT request");
            (*item->work)(c);
            c.ExecuteScript("RELEASE request");
        } catch (...) {
            item->error = std::current_exception();
            try {
                c.ExecuteScript("ROLLBACK TO request");
                c.ExecuteScript("RELEASE request");
            } catch (...) {
                failure = std::current_exception();  // the transaction itself is gone
                break;
            }
        }
    }
    if (!failure) {
        try {
            const auto start = std::chrono::steady_clock::now();
            c.Commit();
            commitTimes_.Observe(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            return;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Nothing of the batch is kept: every request in it learns that it failed.
    for (Item* item : batch) item->error = failure;
    try {
        c.Rollback();
    } catch (const std::exception& e) {
        Log::Error("rollback of a failed batch failed: {0}", e.what());
    }
}

}  // namespace kestrel::backend
