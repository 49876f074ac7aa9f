#include "battle/NetDeathNotice.h"

#include "platform/net/ValueConvert.h"

namespace kestrel {

Value NetDeathNotice::Encode() const {
    return Value(Value::Array{Value(killerId), Value(dierId), Value(rank)});
}

bool NetDeathNotice::Decode(const Value& content, NetDeathNotice& out) {
    const auto* items = content.Get<Value::Array>();
    NetDeathNotice v;
    if (!items || items->size() != 3 || !FromValue((*items)[0], v.killerId) ||
        !FromValue((*items)[1], v.dierId) || !FromValue((*items)[2], v.rank))
        return false;
    out = v;
    return true;
}

}  // namespace kestrel
