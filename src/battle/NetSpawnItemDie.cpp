/*
 * Packs a drop as an id, two floats and two int16, 2 + 8 + 4 = 14 bytes, plus 6 zero bytes.
 */
#include "battle/NetSpawnItemDie.h"

namespace kestrel {

void NetSpawnItemDie::Write(ByteWriter& w) const {
    w.I16(playerId);
    w.F32(xPosition);
    w.F32(zPosition);
    w.I16(itemTypeId);
    w.I16(weaponLevelId);
    w.Zeros(BlockLength - UsedLength);
}

bool NetSpawnItemDie::Read(ByteReader& r, NetSpawnItemDie& out) {
    // A failed read leaves `out` as it was.
    NetSpawnItemDie v;
    if (!r.I16(v.playerId) || !r.F32(v.xPosition) || !r.F32(v.zPosition) || !r.I16(v.itemTypeId) ||
        !r.I16(v.weaponLevelId) || !r.Skip(BlockLength - UsedLength))
        return false;
    out = v;
    return true;
}

}  // namespace kestrel
