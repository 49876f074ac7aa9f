/*
 * Packs the six values as four floats and two int32, and unpacks them in that same order.
 */
#include "battle/NetAnimationData.h"

namespace kestrel {

void NetAnimationData::Write(ByteWriter& w) const {
    w.F32(attackVelocity);
    w.F32(speedMove);
    w.F32(velocityX);
    w.F32(velocityY);
    w.I32(triggerMoverment);
    w.I32(triggerAttack);
}

bool NetAnimationData::Read(ByteReader& r, NetAnimationData& out) {
    // Reading fills a local first, so a short block leaves `out` unchanged.
    NetAnimationData v;
    if (!r.F32(v.attackVelocity) || !r.F32(v.speedMove) || !r.F32(v.velocityX) || !r.F32(v.velocityY) ||
        !r.I32(v.triggerMoverment) || !r.I32(v.triggerAttack))
        return false;
    out = v;
    return true;
}

}  // namespace kestrel
