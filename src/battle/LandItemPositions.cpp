/*
 * Hands out the land's slots in list order through indexGet; a land without slots yields a default
 * Vector2D.
 */
#include "battle/LandItemPositions.h"

#include "platform/base/Log.h"

namespace kestrel {

Vector2D LandItemPositions::GetNext() {
    if (itemPostions.empty()) return {};
    if (indexGet >= itemPostions.size()) Log::Error("Oop,we have problem");
    // With 3 slots, indexGet 3 gives slot 0 again.
    Vector2D slot = itemPostions[indexGet % itemPostions.size()];
    ++indexGet;
    return slot;
}

}  // namespace kestrel
