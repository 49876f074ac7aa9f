/*
 * Decides whether a hero can be raised a level and formats its card progress, working from the
 * price entry that Of looks up.
 */
#include "lobby/heroes/HeroUpgradeCheck.h"

#include "data/HeroesUpgradeConfig.h"

#include <fmt/format.h>

#include <algorithm>

namespace kestrel {

HeroUpgradeCheck HeroUpgradeCheck::Of(const HeroDataModel& hero, bool unlocked, int coins,
                                      const HeroesUpgradeConfig& prices) {
    HeroUpgradeCheck check;
    // A hero at level 3 is priced by the entry for level 4.
    check.next = prices.GetHeroUpradeData(hero.Level() + 1);
    check.unlocked = unlocked;
    check.atTop = check.next.IsMaxLevel();
    check.hasCoin = coins >= check.next.CoinRequired;
    check.hasHeroCard = hero.gsData->heroCard >= check.next.HeroCardRequired;
    return check;
}

float HeroUpgradeCheck::CardFill(int cards) const {
    if (atTop) return 1.0f;
    if (next.HeroCardRequired <= 0) return 1.0f;  // nothing to collect for the next level
    // The casts avoid integer division: 30 of 40 cards gives 0.75, and 50 of 40 is clamped to 1.
    return std::clamp(float(cards) / float(next.HeroCardRequired), 0.0f, 1.0f);
}

std::string HeroUpgradeCheck::CardText(int cards) const {
    if (atTop) return fmt::format("{0}", cards);
    return fmt::format("{0}/{1}", cards, next.HeroCardRequired);
}

}  // namespace kestrel
