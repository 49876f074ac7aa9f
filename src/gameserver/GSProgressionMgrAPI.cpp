/*
 * Claims rewards of the league and mastery tracks and applies them locally. The two requests only
 * fetch the reward; the static Apply methods are a separate step that the caller takes with the
 * reply. Both mark the point in the local mirror first and then share ApplyReward, which either
 * opens a box or credits the mirror.
 */
#include "gameserver/GSProgressionMgrAPI.h"

#include "gameserver/GSBoxMgrAPI.h"
#include "gameserver/UIDataMgr.h"

namespace kestrel {

void GSProgressionMgrAPI::Initiate() {
    if (IsInstance()) world().scenes().DontDestroyOnLoad(gameObject());
}

void GSProgressionMgrAPI::GetRewardOfLeagues(const RequestGetRewardOfLeagues& request,
                                             GSRequest::Callback<ResponseGetRewardOfLeagues> callback,
                                             GSRequest::Failed failed) {
    GSRequest::SendTyped<ResponseGetRewardOfLeagues>(world(), "GET_REWARD_OF_LEAGUES",
                                                     {{"pointId", request.pointId}}, std::move(callback),
                                                     std::move(failed));
}

void GSProgressionMgrAPI::GetRewardOfMastery(const RequestGetRewardOfMastery& request,
                                             GSRequest::Callback<ResponseGetRewardOfMastery> callback,
                                             GSRequest::Failed failed) {
    GSRequest::SendTyped<ResponseGetRewardOfMastery>(
        world(), "GET_REWARD_LEAGUE_OF_HERO", {{"pointId", request.pointId}, {"heroId", request.heroId}},
        std::move(callback), std::move(failed));
}

// The returned kind is known at once, but a box's contents come later through `boxOpened`. That
// callback is not used for other kinds, nor when the world has no box manager.
int GSProgressionMgrAPI::ApplyReward(World& world, const GSProgressionRewardData& reward,
                                     GSRequest::Callback<ResponseOpenBox> boxOpened) {
    const int kind = reward.GetRewardType();
    // Both ends count as boxes. Kind 4 with value 2 opens the box with plain id 2, while kind 3 or
    // 10 goes to the mirror with the whole reward.
    if (kind >= kFirstBoxKind && kind <= kLastBoxKind) {
        if (GSBoxMgrAPI* boxes = GSBoxMgrAPI::Of(world))
            boxes->OpenBox(RequestOpenBox::Plain(reward.rewardValue), std::move(boxOpened));
        return kind;
    }
    if (UIDataMgr* mirror = UIDataMgr::Of(world)) mirror->ApplyReward(reward);
    return kind;
}

int GSProgressionMgrAPI::ApplyLeagueReward(World& world, int pointId, const GSProgressionRewardData& reward,
                                           GSRequest::Callback<ResponseOpenBox> boxOpened) {
    UIDataMgr* mirror = UIDataMgr::Of(world);
    // The point is marked before the reward is applied and whatever its kind, so it stays marked
    // even if opening a box fails later.
    if (mirror && mirror->leagueConfigs) mirror->leagueConfigs->AddGSData(GSCheckPointData{pointId, 1});
    return ApplyReward(world, reward, std::move(boxOpened));
}

int GSProgressionMgrAPI::ApplyMasteryReward(World& world, int heroId, int pointId,
                                            const GSProgressionRewardData& reward,
                                            GSRequest::Callback<ResponseOpenBox> boxOpened) {
    UIDataMgr* mirror = UIDataMgr::Of(world);
    // Mastery points are recorded per hero, hence the extra id. Without a mirror the marking is
    // skipped and the reward step still runs.
    if (mirror && mirror->masteryConfigs) mirror->masteryConfigs->AddGSData(heroId, pointId);
    return ApplyReward(world, reward, std::move(boxOpened));
}

}  // namespace kestrel
