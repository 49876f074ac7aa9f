#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kestrel::backend {

// At most `perMinute` requests per key in each clock minute; the time is passed in.
class RateLimiter {
public:
    explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
    bool Allow(const std::string& key, std::int64_t nowSeconds);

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

}  // namespace kestrel::backend
