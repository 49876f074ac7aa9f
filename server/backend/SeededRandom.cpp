/*
 * Draws uniform integers from one mutex-guarded engine; a range with hi <= lo returns lo without a
 * draw.
 */
#include "server/backend/SeededRandom.h"

namespace kestrel::backend {

int SeededRandom::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    std::lock_guard lock(mutex_);
    return std::uniform_int_distribution<int>(lo, hi)(engine_);
}

}  // namespace kestrel::backend
