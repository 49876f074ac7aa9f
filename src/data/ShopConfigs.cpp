/*
 * Checks the shop table, indexes it by id and answers lookups with copies. Validate reads only the
 * lists in data, while OnInit builds three maps from them, so the gem, coin and box getters find
 * nothing until it has run and miss later changes to data until it runs again. The daily map has
 * its own source: AddGSDailyReward fills it and OnInit leaves it alone.
 */
#include "data/ShopConfigs.h"

#include "data/ContentError.h"

#include <fmt/format.h>

#include <set>

namespace kestrel {

namespace {
// The index reported is that of the later record: ids 1, 2, 1 throw for entry 2.
template <class T, class Key>
void CheckUnique(const std::vector<T>& items, Key key, const std::string& at) {
    std::set<int> seen;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!seen.insert(key(items[i])).second) throw ContentError(fmt::format("{0}[{1}]: duplicate id", at, i));
}
}  // namespace

void ShopConfigs::Validate(const std::string& file, const BoxConfigs& boxes) const {
    CheckUnique(data.gemPacks, [](const ShopGemItemData& d) { return d.packId; }, file + ": data.gemPacks");
    CheckUnique(data.coinPacks, [](const ShopCoinItemData& d) { return d.packId; }, file + ": data.coinPacks");
    CheckUnique(data.crates, [](const ShopBoxItemData& d) { return d.boxId; }, file + ": data.crates");
    for (std::size_t i = 0; i < data.gemPacks.size(); ++i)
        if (data.gemPacks[i].gem <= 0) throw ContentError(fmt::format("{0}: data.gemPacks[{1}].gem: must be above 0", file, i));
    for (std::size_t i = 0; i < data.coinPacks.size(); ++i)
        if (data.coinPacks[i].coin <= 0 || data.coinPacks[i].gem <= 0)
            throw ContentError(fmt::format("{0}: data.coinPacks[{1}]: coin and gem must be above 0", file, i));
    for (std::size_t i = 0; i < data.crates.size(); ++i) {
        // GetBoxData returns a null pointer for an id it does not know, so a crate cannot name a
        // box that is missing from boxes.
        if (!boxes.GetBoxData(data.crates[i].boxId))
            throw ContentError(fmt::format("{0}: data.crates[{1}].boxId: no such box", file, i));
        if (data.crates[i].gem <= 0) throw ContentError(fmt::format("{0}: data.crates[{1}].gem: must be above 0", file, i));
    }
}

// The maps are emptied first because emplace would otherwise keep the records of an earlier call.
void ShopConfigs::OnInit() {
    dicShopGemItemData.clear();
    dicShopCoinItemData.clear();
    dicShopBoxItemData.clear();
    // emplace keeps the first record of a key
    for (const auto& d : data.gemPacks) dicShopGemItemData.emplace(d.packId, d);
    for (const auto& d : data.coinPacks) dicShopCoinItemData.emplace(d.packId, d);
    for (const auto& d : data.crates) dicShopBoxItemData.emplace(d.boxId, d);
}

// A gem of 0 marks a missing pack, since Validate refuses packs with such an amount.
ShopGemItemData ShopConfigs::GetShopGemItemData(int packId) const {
    auto it = dicShopGemItemData.find(packId);
    return it == dicShopGemItemData.end() ? ShopGemItemData{} : it->second;
}

ShopCoinItemData ShopConfigs::GetShopCoinItemData(int packId) const {
    auto it = dicShopCoinItemData.find(packId);
    return it == dicShopCoinItemData.end() ? ShopCoinItemData{} : it->second;
}

ShopBoxItemData ShopConfigs::GetShopBoxItemData(int boxId) const {
    auto it = dicShopBoxItemData.find(boxId);
    return it == dicShopBoxItemData.end() ? ShopBoxItemData{} : it->second;
}

// Positions count from 0, in the order of the reward list.
ShopDailyItemData ShopConfigs::GetShopDailyItemData(int position) const {
    auto it = dicShopDailyItemData.find(position);
    return it == dicShopDailyItemData.end() ? ShopDailyItemData{} : it->second;
}

// Replaces the whole set of daily offers. The key is the index in rewards, so boxes 4, 0, 7 land
// at 0, 1, 2. An id without box data still gets its entry, with an empty sprite, so that later
// positions do not shift.
void ShopConfigs::AddGSDailyReward(const GSDailyReward& reward, const BoxConfigs& boxes) {
    gsDailyReward = reward;
    dicShopDailyItemData.clear();
    for (std::size_t k = 0; k < reward.rewards.size(); ++k) {
        const BoxData* box = boxes.GetBoxData(reward.rewards[k]);
        dicShopDailyItemData[static_cast<int>(k)] = ShopDailyItemData{reward.rewards[k], box ? box->sprite : std::string()};
    }
}

}  // namespace kestrel
