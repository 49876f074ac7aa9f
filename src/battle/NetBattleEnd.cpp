/*
 * Turns a battle result into nested value arrays and back. Encode narrows the ids and ranks to
 * their wire types, and Decode accepts just those types. Find looks the result up among room
 * properties and passes it through Decode.
 */
#include "battle/NetBattleEnd.h"

#include "platform/net/ValueConvert.h"

namespace kestrel {

// Winner 3 and one death of 5 by 0 at rank 2 become [3, [[0, 5, 2]]].
Value NetBattleEnd::Encode() const {
    Value::Array list;
    list.reserve(deaths.size());
    for (const DeathLedger::Death& d : deaths) {
        list.push_back(Value(Value::Array{Value(static_cast<std::int16_t>(d.killerId)),
                                          Value(static_cast<std::int16_t>(d.dierId)),
                                          Value(static_cast<std::uint8_t>(d.rank))}));
    }
    return Value(Value::Array{Value(static_cast<std::int16_t>(winnerId)), Value(std::move(list))});
}

bool NetBattleEnd::Decode(const Value& content, NetBattleEnd& out) {
    const auto* items = content.Get<Value::Array>();
    std::int16_t winner = 0;
    Value::Array list;
    if (!items || items->size() != 2 || !FromValue((*items)[0], winner) || !FromValue((*items)[1], list))
        return false;
    NetBattleEnd v;
    v.winnerId = winner;
    // One malformed entry refuses the whole result, and an empty list is valid.
    for (const Value& entry : list) {
        const auto* death = entry.Get<Value::Array>();
        std::int16_t killer = 0, dier = 0;
        std::uint8_t rank = 0;
        if (!death || death->size() != 3 || !FromValue((*death)[0], killer) ||
            !FromValue((*death)[1], dier) || !FromValue((*death)[2], rank))
            return false;
        DeathLedger::Death d;
        d.killerId = killer;
        d.dierId = dier;
        d.rank = rank;
        d.source.dealerId = killer;  // the cause is not kept with the result
        v.deaths.push_back(d);
    }
    // Assigned last, so no refusal above can leave `out` half filled.
    out = std::move(v);
    return true;
}

bool NetBattleEnd::Find(const Properties& roomProperties, NetBattleEnd& out) {
    auto it = roomProperties.find(kProperty);
    // A missing property and a malformed one both give false.
    return it != roomProperties.end() && Decode(it->second, out);
}

}  // namespace kestrel
