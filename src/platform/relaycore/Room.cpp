/*
 * Picks out the properties named in a room's lobbyProperties, skipping names that have no value.
 */
#include "platform/relaycore/Room.h"

namespace kestrel::relay {

Properties Room::LobbyView() const {
    Properties out;
    for (const auto& key : lobbyProperties) {
        auto it = properties.find(key);
        if (it != properties.end()) out.emplace(key, it->second);
    }
    return out;
}

}  // namespace kestrel::relay
