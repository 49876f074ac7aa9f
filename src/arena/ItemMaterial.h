#pragma once
// The colour an item (or a weapon of that grade) is drawn with, RGBA in [0, 1].
#include "platform/base/Color.h"
#include "platform/base/Json.h"

#include <array>

namespace kestrel {

struct ItemMaterial {
    std::array<float, 4> color{1, 1, 1, 1};

    Color ToColor() const { return {color[0], color[1], color[2], color[3]}; }
    bool operator==(const ItemMaterial&) const = default;
};

KESTREL_RECORD(ItemMaterial, color)

}  // namespace kestrel
