/*
 * Request body naming one box by id, 0 until set.
 */
#pragma once
#include <cstdint>

namespace kestrel {

struct RequestAddBox {
    std::int32_t boxId = 0;
};

}  // namespace kestrel
