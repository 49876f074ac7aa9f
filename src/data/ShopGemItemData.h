#pragma once
#include "platform/base/Json.h"

#include <string>

namespace kestrel {

struct ShopGemItemData {
    int packId = 0;
    std::string packSprite;
    int gem = 0;           // gems in the pack
    int iapProductId = 0;  // IapProductId
};
KESTREL_RECORD(ShopGemItemData, packId, packSprite, gem, iapProductId)

}  // namespace kestrel
