/*
 * Ties a box id to the sprite and gem price it is sold with.
 */
#pragma once
#include "platform/base/Json.h"

#include <string>

namespace kestrel {

struct ShopBoxItemData {
    int boxId = 0;
    std::string boxSprite;
    int gem = 0;  // gem price
};
KESTREL_RECORD(ShopBoxItemData, boxId, boxSprite, gem)

}  // namespace kestrel
