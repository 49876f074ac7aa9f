/*
 * Request body with a single signed gem amount, 0 until set.
 */
#pragma once
#include <cstdint>

namespace kestrel {

struct RequestAddGem {
    std::int32_t value = 0;
};

}  // namespace kestrel
