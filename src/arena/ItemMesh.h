#pragma once
// The shape an item is drawn with: "box" or "cylinder", sized in world units.
#include "platform/base/Json.h"

#include <array>
#include <string>

namespace kestrel {

struct ItemMesh {
    std::string shape = "box";
    std::array<float, 3> size{0.6f, 0.6f, 0.6f};

    bool operator==(const ItemMesh&) const = default;
};

KESTREL_RECORD(ItemMesh, shape, size)

}  // namespace kestrel
