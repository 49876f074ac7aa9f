/*
 * Request body with a single signed coin amount, 0 until set.
 */
#pragma once
#include <cstdint>

namespace kestrel {

struct RequestAddCoin {
    std::int32_t value = 0;
};

}  // namespace kestrel
