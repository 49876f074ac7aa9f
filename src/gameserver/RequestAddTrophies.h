/*
 * Request body with a single signed trophy amount, 0 until set.
 */
#pragma once
#include <cstdint>

namespace kestrel {

struct RequestAddTrophies {
    std::int32_t value = 0;
};

}  // namespace kestrel
