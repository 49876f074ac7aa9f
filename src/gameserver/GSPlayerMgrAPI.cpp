/*
 * Reports the end of a battle and sends account requests such as adding coins or deleting the
 * player. The EndGame overloads funnel into the longest one, which builds the event, picks a plain
 * or a once-only send and turns the reply into a GSBattleEnd. Most other requests go through
 * GSRequest's helpers, so their reply handling is the one described there.
 */
#include "gameserver/GSPlayerMgrAPI.h"

namespace kestrel {

void GSPlayerMgrAPI::Initiate() {
    if (IsInstance()) world().scenes().DontDestroyOnLoad(gameObject());
}

void GSPlayerMgrAPI::EndGame(std::int32_t rank, GSRequest::Callback<GSBattleEnd> callback) {
    // The empty key selects the plain send, and with an empty `failed` a failure leaves the caller
    // without a signal.
    EndGame(rank, std::string(), std::move(callback), {});
}

void GSPlayerMgrAPI::EndGame(std::int32_t rank, const std::string& idempotencyKey,
                             GSRequest::Callback<GSBattleEnd> callback,
                             std::function<void(const std::string&)> failed) {
    EndGame(rank, idempotencyKey, nlohmann::json::object(), std::move(callback), std::move(failed));
}

void GSPlayerMgrAPI::EndGame(std::int32_t rank, const std::string& idempotencyKey,
                             const nlohmann::json& proof, GSRequest::Callback<GSBattleEnd> callback,
                             std::function<void(const std::string&)> failed) {
    // Every exit before the send must still report to `failed`, which here runs inside the call,
    // before EndGame returns.
    IBackendClient* client = GSRequest::Client(world());
    if (!client) {
        if (failed) failed("no backend");
        return;
    }
    auto answer = [callback = std::move(callback), failed = std::move(failed)](const BackendReply& reply) {
        if (reply.HasErrors()) {
            if (failed) failed(reply.ErrorsJSONString());
            return;
        }
        const std::string text = reply.GetScriptDataJSON("data");
        Log::Info("ENDGAME:{0}", text);
        if (text.empty()) {
            if (failed) failed("the answer has no data");
            return;
        }
        try {
            GSBattleEnd result = json::FromJsonText<GSBattleEnd>(text);
            result.isEmpty = false;
            // The place is read from the script data beside "data" and replaces whatever rank the
            // parsed text held; it is 0 when the reply has none.
            result.rank = static_cast<std::int32_t>(reply.GetScriptDataInt("rank").value_or(0));
            if (callback) callback(result);
        } catch (const std::exception& e) {
            Util::Loged(e);
            if (failed) failed(e.what());
        }
    };
    // Works on a copy, so the caller's proof stays as it was. A proof that is not an object
    // becomes an empty one, because a named member cannot be set on an array or a number. The rank
    // is written last and wins over a "rank" in the proof: {"offline": 1} with place 2 is sent as
    // {"offline": 1, "rank": 2}.
    nlohmann::json attributes = proof.is_object() ? proof : nlohmann::json::object();
    attributes["rank"] = rank;
    if (idempotencyKey.empty())
        client->LogEvent("ENDGAME", attributes, std::move(answer));
    else
        client->LogEventOnce("ENDGAME", attributes, idempotencyKey, std::move(answer));
}

void GSPlayerMgrAPI::AddCoin(const RequestAddCoin& request, GSRequest::Callback<ResponseAddCoin> callback) {
    GSRequest::SendAck<ResponseAddCoin>(world(), "ADD_GOLD", {{"coin", request.value}}, std::move(callback));
}

void GSPlayerMgrAPI::AddGem(const RequestAddGem&, GSRequest::Callback<ResponseAddGem> callback) {
    GSRequest::SendAck<ResponseAddGem>(world(), "AAA", nlohmann::json::object(), std::move(callback));
}

void GSPlayerMgrAPI::AddTrophies(const RequestAddTrophies& request,
                                 GSRequest::Callback<ResponseAddTrophies> callback) {
    GSRequest::SendAck<ResponseAddTrophies>(world(), "ADD_TROPHIES", {{"value", request.value}},
                                            std::move(callback));
}

void GSPlayerMgrAPI::AddBox(const RequestAddBox& request, GSRequest::Callback<ResponseAddBox> callback) {
    GSRequest::SendAck<ResponseAddBox>(world(), "ENDGAME", {{"rank", request.boxId}}, std::move(callback));
}

void GSPlayerMgrAPI::GetPlayerData(GSRequest::Callback<ResponseGetPlayerData> callback,
                                   GSRequest::Failed failed) {
    // This one needs a readable "response" and reports trouble to `failed`, while the SendAck
    // requests above only look at the error flag.
    GSRequest::SendTyped<ResponseGetPlayerData>(world(), "GET_PLAYER_DATA", nlohmann::json::object(),
                                                std::move(callback), std::move(failed));
}

void GSPlayerMgrAPI::DeletePlayer(const std::string& userId, std::function<void()> deleted) {
    IBackendClient* client = GSRequest::Client(world());
    if (!client) return;
    client->LogEvent("DELETE_PLAYER", {{"userId", userId}},
                     [deleted = std::move(deleted)](const BackendReply& reply) {
                         Log::Info("{0}", reply.JSONString());
                         // An error reply ends with the log line, so `deleted` can be taken as
                         // confirmation.
                         if (!reply.HasErrors() && deleted) deleted();
                     });
}

}  // namespace kestrel
