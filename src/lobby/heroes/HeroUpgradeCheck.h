#pragma once
// What the hero screen checks before it asks the backend for an upgrade, and how full the card
// bar is. Raising a hero from level L costs the price table's entry of L + 1; a hero whose next
// level is not in the table is at the top.
#include "data/HeroDataModel.h"
#include "data/HeroUpradeData.h"

namespace kestrel {

class HeroesUpgradeConfig;

struct HeroUpgradeCheck {
    HeroUpradeData next;  // the price of the next level (zero at the top)
    bool unlocked = false;
    bool atTop = false;
    bool hasCoin = false;
    bool hasHeroCard = false;

    bool CanUpgrade() const { return unlocked && !atTop && hasCoin && hasHeroCard; }

    static HeroUpgradeCheck Of(const HeroDataModel& hero, bool unlocked, int coins,
                               const HeroesUpgradeConfig& prices);

    // The card bar's fill: cards over the next level's requirement, clamped to 0..1; full at
    // the top, where there is no requirement left to divide by.
    float CardFill(int cards) const;
    // "{cards}/{required}", or "{cards}" at the top.
    std::string CardText(int cards) const;
};

}  // namespace kestrel
