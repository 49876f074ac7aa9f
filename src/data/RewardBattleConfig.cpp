/*
 * Works out the trophies and stars earned for a battle rank. GetReward uses the table that
 * Initiate copied into rewardCurrent, so it needs that call first, while GetRewardForHero searches
 * on each call and leaves the state alone. Both end in Compute.
 */
#include "data/RewardBattleConfig.h"

#include "data/ContentError.h"

#include <fmt/format.h>
#include <algorithm>

namespace kestrel {

void RewardBattleConfig::Validate(const std::string& file) const {
    if (rewardConfigs.empty()) throw ContentError(file + ": rewardConfigs is empty");
    for (std::size_t i = 0; i < rewardConfigs.size(); ++i)
        if (rewardConfigs[i].trophiesByRank.empty())
            throw ContentError(fmt::format("{0}: rewardConfigs[{1}].trophiesByRank: is empty", file, i));
    for (std::size_t i = 0; i < starByRank.size(); ++i)
        if (starByRank[i].star < 0 || starByRank[i].lessRank < 1)
            throw ContentError(
                fmt::format("{0}: starByRank[{1}]: needs star >= 0 and lessRank >= 1", file, i));
}

void RewardBattleConfig::Initiate(int heroType) {
    // The last matching entry wins, as in GetRewardForHero; an unknown hero leaves rewardCurrent
    // as it was.
    for (const TrophiesByHero& t : rewardConfigs)
        if (t.heroType == heroType) rewardCurrent = t;
}

RewardBattleConfig::Reward RewardBattleConfig::GetReward(int rank) const {
    return Compute(rewardCurrent.trophiesByRank, starByRank, rank);
}

RewardBattleConfig::Reward RewardBattleConfig::GetRewardForHero(int heroType, int rank) const {
    const TrophiesByHero* found = nullptr;
    for (const TrophiesByHero& t : rewardConfigs)
        if (t.heroType == heroType) found = &t;
    static const std::vector<int> none;
    return Compute(found ? found->trophiesByRank : none, starByRank, rank);
}

RewardBattleConfig::Reward RewardBattleConfig::Compute(const std::vector<int>& trophiesByRank,
                                                       const std::vector<StarByRank>& stars, int rank) {
    Reward r;
    // Ranks count from 1; this also keeps the index below from wrapping at rank 0. With trophies
    // {10, 6, 2}, rank 2 gives 6 and rank 5 gives 2.
    if (rank < 1) return r;
    // A room holds players and bots, so a rank can lie past the table: it takes the last place's figure.
    if (!trophiesByRank.empty())
        r.trophies =
            trophiesByRank[std::min<std::size_t>(static_cast<std::size_t>(rank), trophiesByRank.size()) - 1];
    // The last match in list order decides: with lessRank 1 for 3 stars, then 4 for 1 star, rank 5
    // gives 1.
    for (const StarByRank& s : stars)
        if (s.lessRank <= rank) r.star = s.star;
    return r;
}

}  // namespace kestrel
