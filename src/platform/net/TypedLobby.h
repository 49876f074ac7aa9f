#pragma once
#include "platform/net/NetEnums.h"

#include <string>

namespace kestrel {

// A lobby: the default one (empty name) or a named one, optionally of the SQL-filter type.
struct TypedLobby {
    std::string name;
    LobbyType type = LobbyType::Default;
    bool operator==(const TypedLobby&) const = default;
};

}  // namespace kestrel
