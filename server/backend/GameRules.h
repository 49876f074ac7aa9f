#pragma once
#include "data/GSOpenBox.h"
#include "data/GSProgressionRewardData.h"
#include "server/backend/AccountState.h"
#include "server/backend/EventOutcome.h"
#include "server/backend/GameContent.h"
#include "server/backend/RandomSource.h"

#include <cstdint>
#include <string>

namespace kestrel::backend {

// The server side of every game event: reads and changes one account, never touches storage
// or the network. Prices, rewards and contents come from the content tables only.
class GameRules {
public:
    struct Options {
        bool devRequests = false;  // the developer panel's requests
    };

    GameRules(const GameContent& content, RandomSource& random, Options options);

    // A fresh, not yet created game account (IsInitiateAccount 0).
    AccountState NewAccount(const std::string& displayName, std::int64_t now) const;
    // Time-driven upkeep before any use: the day's offers.
    void Refresh(AccountState& account, std::int64_t now) const;

    // `attributes` is the request's object of integer and text values.
    EventOutcome Handle(const std::string& eventKey, const nlohmann::json& attributes, AccountState& account,
                        const std::string& userId, std::int64_t now);

    static bool IsKnownEvent(const std::string& eventKey);

    // Box contents drawn for one box kind, credited to the account.
    GSOpenBox OpenBoxContents(int boxId, AccountState& account);

private:
    EventOutcome Register(const nlohmann::json& a, AccountState& acc, std::int64_t now);
    EventOutcome StatConfig() const;
    EventOutcome EndGame(const nlohmann::json& a, AccountState& acc, std::int64_t now);
    EventOutcome SelectHero(const nlohmann::json& a, AccountState& acc);
    EventOutcome UpgradeHero(const nlohmann::json& a, AccountState& acc);
    EventOutcome CountdownBox(const nlohmann::json& a, AccountState& acc, std::int64_t now);
    EventOutcome OpenBox(const nlohmann::json& a, AccountState& acc, std::int64_t now);
    EventOutcome LeagueReward(const nlohmann::json& a, AccountState& acc);
    EventOutcome MasteryReward(const nlohmann::json& a, AccountState& acc);
    EventOutcome DailyReward(const nlohmann::json& a, AccountState& acc, std::int64_t now);
    EventOutcome BuyCoinPack(const nlohmann::json& a, AccountState& acc);
    EventOutcome BuyCrate(const nlohmann::json& a, AccountState& acc);
    EventOutcome UpdateCountry(const nlohmann::json& a, AccountState& acc);
    EventOutcome Developer(const std::string& key, const nlohmann::json& a, AccountState& acc,
                           const std::string& userId);

    // Unlocks the league and mastery points the trophies reach; sets league and checkPointIndex.
    void UpdateTracks(AccountState& acc) const;
    void AddTrophies(AccountState& acc, int heroId, int delta, std::int64_t now) const;
    // Whether the point's reward can be granted as the content names it (a box reward's kind and box agree).
    bool CanGrantTrackReward(const CheckPoint& point) const;
    GSProgressionRewardData GrantTrackReward(const CheckPoint& point, int heroForCards,
                                             AccountState& acc) const;
    int DrawBoxDrop(int rank);

    const GameContent& content_;
    RandomSource& random_;
    Options options_;
};

}  // namespace kestrel::backend
