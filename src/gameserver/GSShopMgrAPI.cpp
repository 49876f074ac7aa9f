/*
 * Sends shop purchases as typed log events and can chain a box purchase to its opening. The single
 * purchases only pass the reply on. BuyAndOpenBox also updates the local mirror from the paid
 * account before it asks the box manager to open what was bought.
 */
#include "gameserver/GSShopMgrAPI.h"

#include "gameserver/GSBoxMgrAPI.h"
#include "gameserver/UIDataMgr.h"

namespace kestrel {

void GSShopMgrAPI::Initiate() {
    if (IsInstance()) world().scenes().DontDestroyOnLoad(gameObject());
}

void GSShopMgrAPI::BuyDaily(std::int32_t dailyId, GSRequest::Callback<ResponseBuyDaily> callback,
                            GSRequest::Failed failed) {
    GSRequest::SendTyped<ResponseBuyDaily>(world(), "GET_DAILY_REWARD", {{"boxID", dailyId}},
                                           std::move(callback), std::move(failed));
}

void GSShopMgrAPI::BuyCoinPack(std::int32_t packId, GSRequest::Callback<ResponseBuyCoinPack> callback,
                               GSRequest::Failed failed) {
    GSRequest::SendTyped<ResponseBuyCoinPack>(world(), "BUY_COIN_PACK", {{"packId", packId}},
                                              std::move(callback), std::move(failed));
}

void GSShopMgrAPI::BuyBox(std::int32_t boxId, GSRequest::Callback<ResponseBuyBox> callback,
                          GSRequest::Failed failed) {
    GSRequest::SendTyped<ResponseBuyBox>(world(), "BUY_CRATE", {{"crateId", boxId}}, std::move(callback),
                                         std::move(failed));
}

void GSShopMgrAPI::BuyAndOpenBox(std::int32_t boxId, GSRequest::Callback<ResponseBuyBox> bought,
                                 GSRequest::Callback<ResponseOpenBox> opened) {
    // Replies come from this world's backend system, so the world outlives the callback.
    World& world = this->world();
    // No `failed` is given, so a purchase without a usable answer is logged and runs neither
    // callback.
    BuyBox(boxId, [&world, boxId, bought = std::move(bought),
                   opened = std::move(opened)](const ResponseBuyBox& reply) {
        // Runs for every parsed reply, refusals included, so `bought` has to check statusCode
        // itself.
        if (bought) bought(reply);
        if (reply.statusCode != 200) return;
        // The mirror takes the balance after payment before the opening is sent, so the later box
        // reply meets an up-to-date account. A missing mirror does not stop the opening.
        if (UIDataMgr* mirror = UIDataMgr::Of(world)) mirror->ApplyPlayerData(reply.playerData);
        if (GSBoxMgrAPI* boxes = GSBoxMgrAPI::Of(world)) boxes->OpenBox(RequestOpenBox::Plain(boxId), opened);
    });
}

}  // namespace kestrel
