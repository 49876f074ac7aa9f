#pragma once
#include <cstdint>

namespace kestrel::backend {

// The time the game rules see, in Unix seconds. Passed in so countdowns and daily offers are testable.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t NowSeconds() const = 0;
};

}  // namespace kestrel::backend
