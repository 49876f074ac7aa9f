#pragma once
// The player-list JSON: {"Items":[PlayerNetworkData, ...]}.
#include "battle/PlayerNetworkData.h"
#include "platform/base/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

struct PlayerNetworkDataList {
    std::vector<PlayerNetworkData> Items;

    std::string ToJson() const;
    // Nothing (and an error logged) when the text is not a player list.
    static std::optional<PlayerNetworkDataList> FromJson(std::string_view text);
    bool operator==(const PlayerNetworkDataList&) const = default;
};

KESTREL_RECORD(PlayerNetworkDataList, Items)

}  // namespace kestrel
