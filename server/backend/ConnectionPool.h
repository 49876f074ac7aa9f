#pragma once
#include "server/backend/SqlDatabase.h"

#include <memory>
#include <mutex>
#include <string>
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

    // `onConnect` (fixed text, may be empty) runs once on each connection the pool opens.
    explicit ConnectionPool(SqlDatabase& db, std::string onConnect = {})
        : db_(db), onConnect_(std::move(onConnect)) {}
    Lease Acquire();

private:
    SqlDatabase& db_;
    std::string onConnect_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
};

}  // namespace kestrel::backend
