/*
 * Converts an announced death to a value array and back; Encode writes five items, Decode also
 * takes the short form.
 */
#include "battle/NetDeathNotice.h"

#include "battle/NetDeathCause.h"

namespace kestrel {

Value NetDeathNotice::Encode() const {
    Value::Array items{Value(killerId), Value(dierId), Value(rank)};
    net_death::Append(items, cause, weapon);
    return Value(std::move(items));
}

bool NetDeathNotice::Decode(const Value& content, NetDeathNotice& out) {
    const auto* items = content.Get<Value::Array>();
    NetDeathNotice v;
    if (!items || (items->size() != 3 && items->size() != 5) || !FromValue((*items)[0], v.killerId) ||
        !FromValue((*items)[1], v.dierId) || !FromValue((*items)[2], v.rank))
        return false;
    // Read wants its two bytes to be the last: 3 + 2 = 5. The short form keeps the default cause
    // and weapon.
    if (items->size() == 5 && !net_death::Read(*items, 3, v.cause, v.weapon)) return false;
    out = v;
    return true;
}

}  // namespace kestrel
