#pragma once
// League and mastery track rewards. The reply carries the reward only, never the account.
#include "data/ResponseGetRewardOfLeagues.h"
#include "data/ResponseGetRewardOfMastery.h"
#include "data/ResponseOpenBox.h"
#include "foundation/SingletonComponent.h"
#include "gameserver/GSRequest.h"
#include "gameserver/RequestGetRewardOfLeagues.h"
#include "gameserver/RequestGetRewardOfMastery.h"

namespace kestrel {

class GSProgressionMgrAPI : public SingletonComponent<GSProgressionMgrAPI> {
public:
    // Rewards of kind 4..9 are boxes, opened at once with their plain id.
    static constexpr int kFirstBoxKind = 4;
    static constexpr int kLastBoxKind = 9;

    void Initiate() override;
    // "GET_REWARD_OF_LEAGUES".
    void GetRewardOfLeagues(const RequestGetRewardOfLeagues& request,
                            GSRequest::Callback<ResponseGetRewardOfLeagues> callback,
                            GSRequest::Failed failed = {});
    // "GET_REWARD_LEAGUE_OF_HERO".
    void GetRewardOfMastery(const RequestGetRewardOfMastery& request,
                            GSRequest::Callback<ResponseGetRewardOfMastery> callback,
                            GSRequest::Failed failed = {});

    // What the progression screen does with a 200 reply: mark the point claimed, credit coins
    // or gems or cards to the mirror of `world`, or open the box (then `boxOpened` gets its reply).
    // Returns the reward kind.
    static int ApplyLeagueReward(World& world, int pointId, const GSProgressionRewardData& reward,
                                 GSRequest::Callback<ResponseOpenBox> boxOpened = {});
    static int ApplyMasteryReward(World& world, int heroId, int pointId,
                                  const GSProgressionRewardData& reward,
                                  GSRequest::Callback<ResponseOpenBox> boxOpened = {});

private:
    static int ApplyReward(World& world, const GSProgressionRewardData& reward,
                           GSRequest::Callback<ResponseOpenBox> boxOpened);
};

}  // namespace kestrel
