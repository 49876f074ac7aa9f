#pragma once
// A death reported to the master by the dier's owner (event 108): the killer's and the
// dier's player ids, an array of two int16 (killer 0: the zone or a leaver).
#include "platform/net/Value.h"

#include <cstdint>

namespace kestrel {

struct NetDeathReport {
    std::int16_t killerId = 0, dierId = 0;

    Value Encode() const;
    // False, leaving `out` alone, for anything but exactly that array.
    static bool Decode(const Value& content, NetDeathReport& out);
    bool operator==(const NetDeathReport&) const = default;
};

}  // namespace kestrel
