#pragma once
#include "data/BoxConfigs.h"
#include "data/LeagueConfigs.h"
#include "data/MasteryConfigs.h"
#include "data/RewardBattleConfig.h"
#include "data/ShopConfigs.h"
#include "server/backend/AccountTable.h"
#include "server/backend/BattleRewardTable.h"
#include "server/backend/BoxContentTable.h"
#include "server/backend/HeroUpgradeTable.h"
#include "server/backend/StatConfigTable.h"
#include "server/backend/StoreCatalog.h"

#include <filesystem>

namespace kestrel::backend {

// Every table the server reads, loaded and cross-checked once at start; read-only afterwards.
struct GameContent {
    static constexpr int kHeroCount = 8;  // hero types 1..8

    BoxConfigs boxes;
    LeagueConfigs leagues;
    MasteryConfigs mastery;
    ShopConfigs shop;
    RewardBattleConfig battleRewards;
    BattleRewardTable battle;
    BoxContentTable boxContents;
    AccountTable account;
    HeroUpgradeTable upgrades;
    StoreCatalog store;
    StatConfigTable statConfig;

    // Throws ContentError naming the file and field of the first problem.
    static GameContent Load(const std::filesystem::path& contentDir);
    void Validate() const;
};

}  // namespace kestrel::backend
