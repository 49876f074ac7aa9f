/*
 * Declares a Clock implementation that reports the time in seconds.
 */
#pragma once
#include "server/backend/Clock.h"

namespace kestrel::backend {

class SystemClock : public Clock {
public:
    std::int64_t NowSeconds() const override;
};

}  // namespace kestrel::backend
