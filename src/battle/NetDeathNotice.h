#pragma once
// A numbered death announced by the master to everyone (event 106): the killer's and the
// dier's player ids (int16) and the dier's rank (uint8), an array of three.
#include "platform/net/Value.h"

#include <cstdint>

namespace kestrel {

struct NetDeathNotice {
    std::int16_t killerId = 0, dierId = 0;
    std::uint8_t rank = 0;

    Value Encode() const;
    // False, leaving `out` alone, for anything but exactly that array.
    static bool Decode(const Value& content, NetDeathNotice& out);
    bool operator==(const NetDeathNotice&) const = default;
};

}  // namespace kestrel
