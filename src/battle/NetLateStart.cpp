/*
 * Converts a late start to a two-item array and back.
 */
#include "battle/NetLateStart.h"

#include "platform/net/ValueConvert.h"

namespace kestrel {

Value NetLateStart::Encode() const {
    return Value(Value::Array{Value(alive), Value(elapsed)});
}

bool NetLateStart::Decode(const Value& content, NetLateStart& out) {
    const auto* items = content.Get<Value::Array>();
    NetLateStart v;
    // The size is tested before indexing, and a wrong type in either item refuses the whole.
    if (!items || items->size() != 2 || !FromValue((*items)[0], v.alive) ||
        !FromValue((*items)[1], v.elapsed))
        return false;
    out = v;
    return true;
}

}  // namespace kestrel
