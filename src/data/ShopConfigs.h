#pragma once
#include "data/BoxConfigs.h"
#include "data/GSDailyReward.h"
#include "data/ShopConfigsData.h"
#include "data/ShopDailyItemData.h"
#include "platform/base/Json.h"

#include <map>
#include <string>

namespace kestrel {

// The shop table (content/shop.json) and the day's daily offers.
struct ShopConfigs {
    ShopConfigsData data;
    GSDailyReward gsDailyReward;
    std::map<int, ShopGemItemData> dicShopGemItemData;
    std::map<int, ShopCoinItemData> dicShopCoinItemData;
    std::map<int, ShopBoxItemData> dicShopBoxItemData;
    std::map<int, ShopDailyItemData> dicShopDailyItemData;

    // Unique ids, positive amounts and prices, crates naming known boxes; throws ContentError.
    void Validate(const std::string& file, const BoxConfigs& boxes) const;

    void OnInit();
    // Zeroed records when there is none for the key.
    ShopGemItemData GetShopGemItemData(int packId) const;
    ShopCoinItemData GetShopCoinItemData(int packId) const;
    ShopBoxItemData GetShopBoxItemData(int boxId) const;
    ShopDailyItemData GetShopDailyItemData(int position) const;
    void AddGSDailyReward(const GSDailyReward& reward, const BoxConfigs& boxes);
};
KESTREL_RECORD(ShopConfigs, data)

}  // namespace kestrel
