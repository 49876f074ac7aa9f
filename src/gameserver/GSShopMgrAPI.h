#pragma once
// Shop requests paid with gems. Prices and contents are the backend's; on 200 the reply has
// the account after payment.
#include "data/ResponseBuyBox.h"
#include "data/ResponseBuyCoinPack.h"
#include "data/ResponseBuyDaily.h"
#include "data/ResponseOpenBox.h"
#include "foundation/SingletonComponent.h"
#include "gameserver/GSRequest.h"

#include <cstdint>

namespace kestrel {

class GSShopMgrAPI : public SingletonComponent<GSShopMgrAPI> {
public:
    void Initiate() override;
    // "GET_DAILY_REWARD" with the daily offer's box id.
    void BuyDaily(std::int32_t dailyId, GSRequest::Callback<ResponseBuyDaily> callback,
                  GSRequest::Failed failed = {});
    // "BUY_COIN_PACK".
    void BuyCoinPack(std::int32_t packId, GSRequest::Callback<ResponseBuyCoinPack> callback,
                     GSRequest::Failed failed = {});
    // "BUY_CRATE".
    void BuyBox(std::int32_t boxId, GSRequest::Callback<ResponseBuyBox> callback,
                GSRequest::Failed failed = {});
    // "BUY_CRATE", and only after a 200 reply: the mirror takes the account, then "OPEN_BOX"
    // with the plain box id; `opened` gets that reply.
    void BuyAndOpenBox(std::int32_t boxId, GSRequest::Callback<ResponseBuyBox> bought,
                       GSRequest::Callback<ResponseOpenBox> opened);
};

}  // namespace kestrel
