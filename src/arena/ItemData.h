#pragma once
// One item of the battle's layout, also its wire form inside the layout JSON
// {"type":3,"level":1,"position":{"x":12,"y":-4}}: type and level are plain integers.
#include "foundation/Vector2D.h"
#include "platform/base/Json.h"

#include <cstdint>

namespace kestrel {

struct ItemData {
    std::uint8_t type = 0;   // ItemType
    std::uint8_t level = 0;  // CommonSkillLevel
    Vector2D position;

    bool operator==(const ItemData&) const = default;
};

KESTREL_RECORD(ItemData, type, level, position)

}  // namespace kestrel
