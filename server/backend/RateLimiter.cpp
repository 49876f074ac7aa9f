#include "server/backend/RateLimiter.h"

namespace kestrel::backend {

bool RateLimiter::Allow(const std::string& key, std::int64_t nowSeconds) {
    if (perMinute_ <= 0) return true;
    std::int64_t minute = nowSeconds / 60;
    std::lock_guard lock(mutex_);
    if (minute != lastSweep_) {
        // Old windows are dropped once a minute so the map stays as small as the active set.
        for (auto it = windows_.begin(); it != windows_.end();)
            it = it->second.minute < minute ? windows_.erase(it) : std::next(it);
        lastSweep_ = minute;
    }
    Window& w = windows_[key];
    if (w.minute != minute) w = Window{minute, 0};
    if (w.count >= perMinute_) return false;
    ++w.count;
    return true;
}

}  // namespace kestrel::backend
