/*
 * Converts the player list to JSON text and back.
 */
#include "battle/PlayerNetworkDataList.h"

#include "platform/base/Log.h"

namespace kestrel {

std::string PlayerNetworkDataList::ToJson() const {
    nlohmann::json j = *this;
    return j.dump();
}

std::optional<PlayerNetworkDataList> PlayerNetworkDataList::FromJson(std::string_view text) {
    // Standard exceptions from parsing or converting stop here, so a bad text costs a log line and
    // the caller tests the optional.
    try {
        return json::FromJsonText<PlayerNetworkDataList>(text);
    } catch (const std::exception& e) {
        Log::Error("player list: {0}", e.what());
        return std::nullopt;
    }
}

}  // namespace kestrel
