#pragma once
#include "platform/net/NetEnums.h"

#include <vector>

namespace kestrel {

// Receivers of a raised event; a non-empty actor list replaces the group.
struct RaiseEventOptions {
    ReceiverGroup receivers = ReceiverGroup::Others;
    std::vector<int> targetActors;
};

struct SendOptions {
    bool reliable = true;
};

}  // namespace kestrel
