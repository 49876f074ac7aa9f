#pragma once
// How track rewards look: one entry per reward kind (1 coins, 2 gems, 3 hero cards, 4..9 the
// boxes from wooden to legendary), and the colours and dot sprites of the track items.
#include "platform/base/Color.h"

#include <string>
#include <vector>

namespace kestrel {

struct ProgressionRewardConfig {
    int type = 0;
    std::string normal;  // sprite of a locked point's reward
    std::string unlock;  // sprite of an unlocked point's reward
    Color color = Color::White();
    std::string name;  // what a reward of this kind is called in messages ("Coins", "Gold Box")
};

class ProgressionConfigs {
public:
    std::vector<ProgressionRewardConfig> rewardConfigs;  // entry k - 1 is the look of kind k
    Color normalRewards{0.6f, 0.6f, 0.65f, 1};
    Color unlockRewards = Color::White();
    Color normalTrophies{0.7f, 0.7f, 0.75f, 1};
    Color unlockTrophies{1, 0.85f, 0.3f, 1};
    std::string normalBarDot = "lobby/point_normal";
    std::string unlockBarDot = "lobby/point_unlock";
    std::string normalPointDot = "lobby/point_normal";
    std::string unlockPointDot = "lobby/point_unlock";

    // The looks of kinds 1..9 with the lobby's sprites.
    static ProgressionConfigs Default();

    // The look of a reward given as the tracks store it (type 4 names its box by value); null
    // for a kind without a look.
    const ProgressionRewardConfig* GetRewardConfig(int rewardTypeId, int rewardValue) const;
    // "+40 Coins", "+10 Cards", "Gold Box"; "" for a kind without a look.
    std::string RewardText(int rewardTypeId, int rewardValue) const;
};

}  // namespace kestrel
