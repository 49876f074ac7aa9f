#include "server/backend/ConnectionPool.h"

namespace kestrel::backend {

ConnectionPool::Lease::~Lease() {
    if (!c_) return;
    std::lock_guard lock(pool_->mutex_);
    pool_->idle_.push_back(std::move(c_));
}

ConnectionPool::Lease ConnectionPool::Acquire() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(c));
        }
    }
    // A new worker (or a burst beyond the pool) opens its own connection.
    auto c = db_.Connect();
    if (!onConnect_.empty()) c->ExecuteScript(onConnect_);
    return Lease(*this, std::move(c));
}

}  // namespace kestrel::backend
