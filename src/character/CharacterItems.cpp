/*
 * Keeps a count for each item type, where a type without an entry counts as none and can be taken.
 */
#include "character/CharacterItems.h"

namespace kestrel {

std::int32_t CharacterItems::Count(ItemType type) const {
    auto it = dicItems.find(type);
    return it == dicItems.end() ? 0 : it->second;
}

bool CharacterItems::CanTake(ItemType type) const {
    auto it = dicItems.find(type);
    return it == dicItems.end() || it->second < kMaxPerType;
}

std::int32_t CharacterItems::Add(ItemType type) {
    // A missing entry starts at 0, so the first Add returns 1; at 3 a further Add still returns 3.
    std::int32_t& count = dicItems[type];
    if (count < kMaxPerType) ++count;
    return count;
}

bool CharacterItems::Use(ItemType type) {
    auto it = dicItems.find(type);
    if (it == dicItems.end() || it->second <= 0) return false;
    --it->second;
    return true;
}

}  // namespace kestrel
