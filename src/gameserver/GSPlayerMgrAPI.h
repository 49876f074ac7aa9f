#pragma once
// Account requests: the battle end, and the developer requests (which the backend answers only
// when its developer switch is on).
#include "data/GSBattleEnd.h"
#include "data/ResponseGetPlayerData.h"
#include "foundation/SingletonComponent.h"
#include "gameserver/GSRequest.h"
#include "gameserver/RequestAddBox.h"
#include "gameserver/RequestAddCoin.h"
#include "gameserver/RequestAddGem.h"
#include "gameserver/RequestAddTrophies.h"
#include "gameserver/ResponseAddBox.h"
#include "gameserver/ResponseAddCoin.h"
#include "gameserver/ResponseAddGem.h"
#include "gameserver/ResponseAddTrophies.h"

#include <functional>
#include <string>

namespace kestrel {

class GSPlayerMgrAPI : public SingletonComponent<GSPlayerMgrAPI> {
public:
    void Initiate() override;

    // "ENDGAME" with the final place (1 = winner). Without errors and with a "data" text the
    // callback gets the parsed result (isEmpty false); otherwise nothing is passed on.
    void EndGame(std::int32_t rank, GSRequest::Callback<GSBattleEnd> callback);
    // The same, counted once by the backend however often it is sent with the same key;
    // `failed` runs when the reply has errors, no "data" or a "data" that cannot be read.
    void EndGame(std::int32_t rank, const std::string& idempotencyKey,
                 GSRequest::Callback<GSBattleEnd> callback, std::function<void(const std::string&)> failed);
    // With the battle's proof: the relay's sealed record (online) or "offline" 1.
    void EndGame(std::int32_t rank, const std::string& idempotencyKey, const nlohmann::json& proof,
                 GSRequest::Callback<GSBattleEnd> callback, std::function<void(const std::string&)> failed);

    // Developer requests.
    void AddCoin(const RequestAddCoin& request,
                 GSRequest::Callback<ResponseAddCoin> callback = {});  // "ADD_GOLD"
    void AddGem(const RequestAddGem& request, GSRequest::Callback<ResponseAddGem> callback = {});  // "AAA"
    void AddTrophies(const RequestAddTrophies& request,
                     GSRequest::Callback<ResponseAddTrophies> callback = {});
    // "ENDGAME" with "rank" carrying the box id.
    void AddBox(const RequestAddBox& request, GSRequest::Callback<ResponseAddBox> callback = {});
    void GetPlayerData(GSRequest::Callback<ResponseGetPlayerData> callback, GSRequest::Failed failed = {});
    // "DELETE_PLAYER": `deleted` runs on success (the application then quits).
    void DeletePlayer(const std::string& userId, std::function<void()> deleted);
};

}  // namespace kestrel
