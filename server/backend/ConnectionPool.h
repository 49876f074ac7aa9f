#pragma once
#include "server/backend/SqlDatabase.h"

#include <memory>
#include <mutex>
#include <vector>

namespace kestrel::backend {

// Database connections for the workers: each request borrows one for its whole transaction.
class ConnectionPool {
public:
    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<SqlConnection> c) : pool_(&pool), c_(std::move(c)) {}
        Lease(Lease&&) = default;
        ~Lease();
        SqlConnection& operator*() { return *c_; }
        SqlConnection* operator->() { return c_.get(); }

    private:
        ConnectionPool* pool_;
        std::unique_ptr<SqlConnection> c_;
    };

    explicit ConnectionPool(SqlDatabase& db) : db_(db) {}
    Lease Acquire();

private:
    SqlDatabase& db_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
};

}  // namespace kestrel::backend
