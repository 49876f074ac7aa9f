/*
 * Request body pairing a box index with a box id.
 */
#pragma once
#include <cstdint>

namespace kestrel {

struct RequestCountdownBox {
    std::int32_t boxIndex = 0;
    std::int32_t boxId = 0;
};

}  // namespace kestrel
