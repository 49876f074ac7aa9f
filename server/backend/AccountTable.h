#pragma once
#include "platform/base/Json.h"

#include <vector>

namespace kestrel::backend {

// Server-only account figures (content/server/account.json).
struct AccountTable {
    struct TutorialBattle {
        int coin = 0;
        int trophies = 0;
        int star = 0;
        int boxId = 0;  // handed over ready to open
    };
    int startCoin = 0;
    int startGem = 0;
    int startHero = 1;  // selected until the account is created with the player's choice
    TutorialBattle tutorialBattle;
    // The daily offers, one list of box ids per day, used in turn.
    std::vector<std::vector<int>> dailyOffers;
};
KESTREL_RECORD(AccountTable::TutorialBattle, coin, trophies, star, boxId)
KESTREL_RECORD(AccountTable, startCoin, startGem, startHero, tutorialBattle, dailyOffers)

}  // namespace kestrel::backend
