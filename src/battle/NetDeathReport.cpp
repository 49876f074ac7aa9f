#include "battle/NetDeathReport.h"

#include "platform/net/ValueConvert.h"

namespace kestrel {

Value NetDeathReport::Encode() const {
    return Value(Value::Array{Value(killerId), Value(dierId)});
}

bool NetDeathReport::Decode(const Value& content, NetDeathReport& out) {
    const auto* items = content.Get<Value::Array>();
    NetDeathReport v;
    if (!items || items->size() != 2 || !FromValue((*items)[0], v.killerId) ||
        !FromValue((*items)[1], v.dierId))
        return false;
    out = v;
    return true;
}

}  // namespace kestrel
