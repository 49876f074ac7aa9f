/*
 * Packs position, lag position and rotation as five floats, 5 * 4 = 20 bytes, without padding.
 */
#include "battle/NetMovermentData.h"

namespace kestrel {

void NetMovermentData::Write(ByteWriter& w) const {
    w.F32(xPos);
    w.F32(zPos);
    w.F32(xLagPos);
    w.F32(zLagPos);
    w.F32(rotation);
}

bool NetMovermentData::Read(ByteReader& r, NetMovermentData& out) {
    // A short block fails before `out` is touched.
    NetMovermentData v;
    if (!r.F32(v.xPos) || !r.F32(v.zPos) || !r.F32(v.xLagPos) || !r.F32(v.zLagPos) || !r.F32(v.rotation)) return false;
    out = v;
    return true;
}

}  // namespace kestrel
