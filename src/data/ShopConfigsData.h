/*
 * Groups the three lists that ShopConfigs validates and then indexes by id; within a list each id
 * must occur once.
 */
#pragma once
#include "data/ShopBoxItemData.h"
#include "data/ShopCoinItemData.h"
#include "data/ShopGemItemData.h"
#include "platform/base/Json.h"

#include <vector>

namespace kestrel {

struct ShopConfigsData {
    std::vector<ShopGemItemData> gemPacks;
    std::vector<ShopCoinItemData> coinPacks;
    std::vector<ShopBoxItemData> crates;
};
KESTREL_RECORD(ShopConfigsData, gemPacks, coinPacks, crates)

}  // namespace kestrel
