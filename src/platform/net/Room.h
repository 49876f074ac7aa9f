#pragma once
// The room this client is in, as the relay last described it.
#include "platform/net/Player.h"
#include "platform/net/Value.h"

#include <map>
#include <string>
#include <vector>

namespace kestrel {

struct Room {
    std::string name;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    bool cleanupCacheOnLeave = true;
    Properties customProperties;
    std::vector<std::string> propertiesListedInLobby;
    std::map<int, Player> players;  // by actor number
    int masterClientId = 0;

    int playerCount() const { return static_cast<int>(players.size()); }
    const Player* GetPlayer(int actor) const {
        auto it = players.find(actor);
        return it == players.end() ? nullptr : &it->second;
    }
};

}  // namespace kestrel
