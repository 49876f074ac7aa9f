#pragma once
// The battle start sent to a player who joined after it (event 105): the living count
// (uint8) and the seconds played so far (float), an array of two.
#include "platform/net/Value.h"

#include <cstdint>

namespace kestrel {

struct NetLateStart {
    std::uint8_t alive = 0;
    float elapsed = 0;

    Value Encode() const;
    // False, leaving `out` alone, for anything but exactly that array.
    static bool Decode(const Value& content, NetLateStart& out);
    bool operator==(const NetLateStart&) const = default;
};

}  // namespace kestrel
