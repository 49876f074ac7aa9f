/*
 * Converts a reported death to a value array and back; unlike the announcement it carries no rank.
 */
#include "battle/NetDeathReport.h"

#include "battle/NetDeathCause.h"

namespace kestrel {

Value NetDeathReport::Encode() const {
    Value::Array items{Value(killerId), Value(dierId)};
    net_death::Append(items, cause, weapon);
    return Value(std::move(items));
}

bool NetDeathReport::Decode(const Value& content, NetDeathReport& out) {
    const auto* items = content.Get<Value::Array>();
    NetDeathReport v;
    if (!items || (items->size() != 2 && items->size() != 4) || !FromValue((*items)[0], v.killerId) ||
        !FromValue((*items)[1], v.dierId))
        return false;
    // The cause starts at index 2, right after the ids, so the full length is 2 + 2 = 4.
    if (items->size() == 4 && !net_death::Read(*items, 2, v.cause, v.weapon)) return false;
    out = v;
    return true;
}

}  // namespace kestrel
