#pragma once
// A land of the map: a zone holding the ground slots where the battle's items are laid out.
#include "foundation/Vector2D.h"
#include "platform/core/Component.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrel {

class LandItemPositions : public Component {
public:
    std::uint8_t landId = 0;
    std::vector<Vector2D> itemPostions;
    std::size_t indexGet = 0;

    // The next slot; past the end it wraps (logged, several items then share slots).
    Vector2D GetNext();
};

}  // namespace kestrel
