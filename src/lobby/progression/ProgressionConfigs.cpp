/*
 * Supplies the table of reward looks and finds the entry for a reward. GetRewardConfig lets
 * CheckPoint turn the stored type and value into a kind, and RewardText builds its message from
 * the entry found.
 */
#include "lobby/progression/ProgressionConfigs.h"

#include "data/CheckPoint.h"

#include <fmt/format.h>

namespace kestrel {

ProgressionConfigs ProgressionConfigs::Default() {
    ProgressionConfigs c;
    const Color coin{1, 0.82f, 0.25f, 1}, gem{0.4f, 0.9f, 1, 1}, card{0.75f, 0.55f, 1, 1}, box{1, 1, 1, 1};
    c.rewardConfigs = {
        {1, "lobby/coin", "lobby/coin", coin, "Coins"},
        {2, "lobby/gem", "lobby/gem", gem, "Gems"},
        {3, "lobby/hero_card", "lobby/hero_card", card, "Cards"},
        {4, "box_wood", "box_wood", box, "Wooden Box"},
        {5, "box_bronze", "box_bronze", box, "Bronze Box"},
        {6, "box_silver", "box_silver", box, "Silver Box"},
        {7, "box_gold", "box_gold", box, "Gold Box"},
        {8, "box_epic", "box_epic", box, "Epic Box"},
        {9, "box_legendary", "box_legendary", box, "Legendary Box"},
    };
    return c;
}

// Kind k sits at index k - 1, so kind 3 reads entry 2, and with nine entries kinds 0 and 10 give
// null. The pointer leads into rewardConfigs and is valid only until that vector changes.
const ProgressionRewardConfig* ProgressionConfigs::GetRewardConfig(int rewardTypeId, int rewardValue) const {
    CheckPoint point;
    point.rewardTypeId = static_cast<std::uint8_t>(rewardTypeId);
    point.rewardValue = rewardValue;
    const int kind = point.RewardKind();
    if (kind < 1 || kind > static_cast<int>(rewardConfigs.size())) return nullptr;
    return &rewardConfigs[static_cast<std::size_t>(kind - 1)];
}

std::string ProgressionConfigs::RewardText(int rewardTypeId, int rewardValue) const {
    const ProgressionRewardConfig* look = GetRewardConfig(rewardTypeId, rewardValue);
    if (!look) return "";
    // A box's value says which box it is, not how many, so no amount is printed for it.
    if (look->type >= 4) return look->name;
    return fmt::format("+{0} {1}", rewardValue, look->name);
}

}  // namespace kestrel
