#pragma once
// Events to explicit actors: reliable, never cached, "others" narrowed to the listed
// actor numbers.
#include "platform/net/RealtimeClient.h"
#include "platform/net/Value.h"

#include <cstdint>
#include <vector>

namespace kestrel {

class RaiseEventCustom {
public:
    static bool SendEvent(RealtimeClient& client, std::uint8_t code, const Value& content,
                          const std::vector<int>& targetActors);
};

}  // namespace kestrel
