#pragma once
#include "server/backend/ConnectionPool.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kestrel::backend {

// At most a number of requests per key in each clock minute; the time is passed in.
class RequestLimiter {
public:
    virtual ~RequestLimiter() = default;
    // Counts this request and says whether it is within the limit.
    virtual bool Allow(const std::string& key, std::int64_t nowSeconds) = 0;
};

// The counts in this process's memory: enough when one process serves the database.
class RateLimiter : public RequestLimiter {
public:
    explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
    bool Allow(const std::string& key, std::int64_t nowSeconds) override;

private:
    struct Window {
        std::int64_t minute = -1;
        int count = 0;
    };
    int perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Window> windows_;
    std::int64_t lastSweep_ = -1;
};

// The counts in the database (table rate_limits), so that every process serving it shares one
// limit. Each count commits on its own, at once: a request refused or failed later still counts.
class SharedRateLimiter : public RequestLimiter {
public:
    // `scope` keeps the keys of different limits apart. On PostgreSQL, give it a pool of its own
    // whose connections run "SET synchronous_commit = off": a count lost with a crash of the
    // database server costs nothing, so it need not wait for the disk.
    SharedRateLimiter(ConnectionPool& pool, std::string scope, int perMinute)
        : pool_(pool), scope_(std::move(scope)), perMinute_(perMinute) {}
    bool Allow(const std::string& key, std::int64_t nowSeconds) override;

private:
    ConnectionPool& pool_;
    std::string scope_;
    int perMinute_;
    std::mutex mutex_;
    std::int64_t lastSweep_ = -1;
};

}  // namespace kestrel::backend
