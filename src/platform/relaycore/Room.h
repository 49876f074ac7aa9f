#pragma once
// A room as the relay keeps it.
#include "platform/net/Value.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kestrel::relay {

using PeerId = std::uint32_t;

// A member whose connection went without a goodbye: its actor number, properties and
// place are kept until `untilMs` for it to rejoin with the ticket's token.
struct AwayMember {
    std::vector<std::uint8_t> token;
    Properties properties;
    std::int64_t untilMs = 0;
};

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
    std::map<int, PeerId> actors;    // ordered: the first is the lowest actor
    std::map<int, AwayMember> away;  // lost members whose places are kept
    int masterActor = 0;
    int nextActor = 1;
    std::uint64_t createdSeq = 0;
    // Stream updates to the members go out together once per send interval, at this many
    // ms past each multiple of it on the relay's clock (spread over rooms by their names).
    int sendPhaseMs = 0;
    std::int64_t nextSendMs = 0;

    // An away member's place is not free.
    bool full() const { return static_cast<int>(actors.size() + away.size()) >= maxPlayers; }
    bool taken(int actor) const { return actors.count(actor) != 0 || away.count(actor) != 0; }
    // The lobby-visible subset of the properties.
    Properties LobbyView() const;
};

}  // namespace kestrel::relay
