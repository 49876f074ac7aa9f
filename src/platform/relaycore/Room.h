#pragma once
// A room as the relay keeps it.
#include "platform/net/Value.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kestrel::relay {

using PeerId = std::uint32_t;

struct Room {
    std::string name;
    std::string appVersion;
    std::string lobbyKey;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    bool cleanupCache = true;  // stored and reported; the relay caches nothing
    Properties properties;
    std::vector<std::string> lobbyProperties;
    std::map<int, PeerId> actors;  // ordered: the first is the lowest actor
    int masterActor = 0;
    int nextActor = 1;
    std::uint64_t createdSeq = 0;

    bool full() const { return static_cast<int>(actors.size()) >= maxPlayers; }
    // The lobby-visible subset of the properties.
    Properties LobbyView() const;
};

}  // namespace kestrel::relay
