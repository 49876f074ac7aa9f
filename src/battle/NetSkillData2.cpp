/*
 * Packs a ground point and a direction as four floats, filling the 16 bytes without padding.
 */
#include "battle/NetSkillData2.h"

namespace kestrel {

void NetSkillData2::Write(ByteWriter& w) const {
    w.F32(xPosition);
    w.F32(zPosition);
    w.F32(xDirection);
    w.F32(zDirection);
}

bool NetSkillData2::Read(ByteReader& r, NetSkillData2& out) {
    NetSkillData2 v;
    // The order must match Write.
    if (!r.F32(v.xPosition) || !r.F32(v.zPosition) || !r.F32(v.xDirection) || !r.F32(v.zDirection)) return false;
    out = v;
    return true;
}

}  // namespace kestrel
