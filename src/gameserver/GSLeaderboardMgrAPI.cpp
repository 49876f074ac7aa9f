/*
 * Reports trophy counts and reads leaderboard rows through the backend client of the component's
 * world. Updates go out as log events whose replies are only logged. Both reads meet in Read,
 * which differs between them only by the leaderboard's short code.
 */
#include "gameserver/GSLeaderboardMgrAPI.h"

#include "data/ResponseLeaderboard.h"

namespace kestrel {

void GSLeaderboardMgrAPI::Initiate() {
    if (IsInstance()) world().scenes().DontDestroyOnLoad(gameObject());
}

void GSLeaderboardMgrAPI::UpdateGlobalLeaderboard(std::int32_t trophies) {
    GSRequest::SendLogOnly(world(), "HIGH_TROPHIES", {{"trophies", trophies}});
}

void GSLeaderboardMgrAPI::UpdateLocalLeaderboard(const std::string& country, std::int32_t trophies) {
    GSRequest::SendLogOnly(world(), "ZAWE", {{"country", country}, {"trophies", trophies}});
}

std::string GSLeaderboardMgrAPI::LocalShortCode(const std::string& country) {
    // The country code goes in unchanged, so "FR" gives "ZAMU.country.FR".
    return fmt::format("ZAMU.country.{0}", country);
}

void GSLeaderboardMgrAPI::GetGlobalLeaderboard(GSRequest::Callback<Rows> callback) {
    Read(GLOBAL_LEADERBOARD, std::move(callback));
}

void GSLeaderboardMgrAPI::GetLocalLeaderboard(const std::string& country,
                                              GSRequest::Callback<Rows> callback) {
    Read(LocalShortCode(country), std::move(callback));
}

void GSLeaderboardMgrAPI::Read(const std::string& shortCode, GSRequest::Callback<Rows> callback) {
    IBackendClient* client = GSRequest::Client(world());
    if (!client) return;
    client->ReadLeaderboard(
        shortCode, kEntryCount, [callback = std::move(callback)](const BackendReply& reply) {
            Log::Info("{0}", reply.JSONString());
            if (reply.HasErrors()) return;
            try {
                // The rows come from the reply body itself, not from its script data. The callback
                // runs inside this try, so an exception it throws is logged here too.
                ResponseLeaderboard board = json::FromJson<ResponseLeaderboard>(reply.body);
                if (callback) callback(board.data);
            } catch (const std::exception& e) {
                Util::Loged(e);
            }
        });
}

}  // namespace kestrel
