#pragma once
// A ground point in whole world units: x is world x, y is world z.
#include "platform/base/Json.h"

#include <cstdint>

namespace kestrel {

struct Vector2D {
    std::int16_t x = 0;
    std::int16_t y = 0;

    friend constexpr bool operator==(const Vector2D&, const Vector2D&) = default;
};

KESTREL_RECORD(Vector2D, x, y)

}  // namespace kestrel
