#pragma once
// A finished battle's result, kept as the room property "BattleEnd" by the master when the
// winner is known, so a member that rejoins after the end (its events missed) still learns
// every rank and the winner: [int16 winner id, array of [int16 killer, int16 dier, byte rank]].
#include "battle/DeathLedger.h"
#include "platform/net/Value.h"

#include <cstdint>
#include <vector>

namespace kestrel {

struct NetBattleEnd {
    static constexpr const char* kProperty = "BattleEnd";

    int winnerId = 0;
    std::vector<DeathLedger::Death> deaths;

    Value Encode() const;
    // False, leaving `out` alone, for anything but that shape.
    static bool Decode(const Value& content, NetBattleEnd& out);
    // The result among room properties, if the battle has ended.
    static bool Find(const Properties& roomProperties, NetBattleEnd& out);
};

}  // namespace kestrel
