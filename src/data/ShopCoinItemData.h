#pragma once
#include "platform/base/Json.h"

#include <string>

namespace kestrel {

struct ShopCoinItemData {
    int packId = 0;
    std::string packSprite;
    int coin = 0;  // coins in the pack
    int gem = 0;   // gem price
};
KESTREL_RECORD(ShopCoinItemData, packId, packSprite, coin, gem)

}  // namespace kestrel
