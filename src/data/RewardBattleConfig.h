#pragma once
#include "data/StarByRank.h"
#include "data/TrophiesByHero.h"
#include "platform/base/Json.h"

#include <string>
#include <vector>

namespace kestrel {

// Trophies and stars by rank (content/rewards.json).
struct RewardBattleConfig {
    struct Reward {
        int trophies = 0;
        int star = 0;
    };

    std::vector<TrophiesByHero> rewardConfigs;
    std::vector<StarByRank> starByRank;
    TrophiesByHero rewardCurrent;

    void Validate(const std::string& file) const;

    // rewardCurrent := the last entry of the hero (unchanged when there is none).
    void Initiate(int heroType);
    Reward GetReward(int rank) const;
    // The same figures for a given hero without changing rewardCurrent (0 trophies when it has no entry).
    Reward GetRewardForHero(int heroType, int rank) const;

private:
    static Reward Compute(const std::vector<int>& trophiesByRank, const std::vector<StarByRank>& stars, int rank);
};
KESTREL_RECORD(RewardBattleConfig, rewardConfigs, starByRank)

}  // namespace kestrel
