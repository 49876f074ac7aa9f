/*
 * Holds the odds of the extras a box can give, a new hero or a gem bonus, and finds the rule for a
 * box id.
 */
#pragma once
#include "platform/base/Json.h"

#include <vector>

namespace kestrel::backend {

// Server-only box contents (content/server/box_contents.json); chances are percentages.
struct BoxContentTable {
    struct Rule {
        int boxId = 0;
        int newHeroChance = 0;
        int gemBonusChance = 0;
        int gemBonusMin = 0;
        int gemBonusMax = 0;
    };
    std::vector<Rule> boxes;

    // Callers test the result for null.
    const Rule* Find(int boxId) const;
};
KESTREL_RECORD(BoxContentTable::Rule, boxId, newHeroChance, gemBonusChance, gemBonusMin, gemBonusMax)
KESTREL_RECORD(BoxContentTable, boxes)

}  // namespace kestrel::backend
