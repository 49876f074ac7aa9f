/*
 * Packs a hit as three int16 and pads with 12 - 6 = 6 zero bytes.
 */
#include "battle/NetBulletData.h"

namespace kestrel {

void NetBulletData::Write(ByteWriter& w) const {
    w.I16(damage);
    w.I16(masterId);
    w.I16(bulletId);
    w.Zeros(BlockLength - UsedLength);
}

bool NetBulletData::Read(ByteReader& r, NetBulletData& out) {
    NetBulletData v;
    // The padding must be present too, or the read fails.
    if (!r.I16(v.damage) || !r.I16(v.masterId) || !r.I16(v.bulletId) || !r.Skip(BlockLength - UsedLength)) return false;
    out = v;
    return true;
}

}  // namespace kestrel
