#pragma once
#include "server/backend/Clock.h"

#include <atomic>

namespace kestrel::backend {

// A clock that moves only when told to (tests, tools).
class ManualClock : public Clock {
public:
    explicit ManualClock(std::int64_t start) : now_(start) {}
    std::int64_t NowSeconds() const override { return now_.load(); }
    void Set(std::int64_t t) { now_.store(t); }
    void Advance(std::int64_t seconds) { now_.fetch_add(seconds); }

private:
    std::atomic<std::int64_t> now_;
};

}  // namespace kestrel::backend
