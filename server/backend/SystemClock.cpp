/*
 * Supplies wall-clock time as whole Unix seconds.
 */
#include "server/backend/SystemClock.h"

#include <chrono>

namespace kestrel::backend {

std::int64_t SystemClock::NowSeconds() const {
    // The cast drops the fraction: 12.9 s gives 12.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace kestrel::backend
