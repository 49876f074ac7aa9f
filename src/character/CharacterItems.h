#pragma once
// The items a character carries (health packs, disguises), at most kMaxPerType of each
// type, apart from the world. PlayerManager holds one and applies what an item does.
#include "foundation/ItemType.h"

#include <cstdint>
#include <map>

namespace kestrel {

class CharacterItems {
public:
    static constexpr std::int32_t kMaxPerType = 3;

    std::map<ItemType, std::int32_t> dicItems;

    std::int32_t Count(ItemType type) const;
    bool CanTake(ItemType type) const;
    // One more of `type` unless the character already has the most it can carry; the
    // count afterwards.
    std::int32_t Add(ItemType type);
    // Takes one of `type` out; false when there is none.
    bool Use(ItemType type);
};

}  // namespace kestrel
