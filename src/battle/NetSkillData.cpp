/*
 * Packs a skill as one int16 and five floats, 2 + 5 * 4 = 22 bytes, then two zero bytes to fill
 * the block.
 */
#include "battle/NetSkillData.h"

namespace kestrel {

void NetSkillData::Write(ByteWriter& w) const {
    w.I16(playerId);
    w.F32(xPosition);
    w.F32(yPosition);
    w.F32(zPosition);
    w.F32(xDirection);
    w.F32(zDirection);
    w.Zeros(BlockLength - UsedLength);
}

bool NetSkillData::Read(ByteReader& r, NetSkillData& out) {
    // `out` changes only when the whole block was read.
    NetSkillData v;
    if (!r.I16(v.playerId) || !r.F32(v.xPosition) || !r.F32(v.yPosition) || !r.F32(v.zPosition) ||
        !r.F32(v.xDirection) || !r.F32(v.zDirection) || !r.Skip(BlockLength - UsedLength))
        return false;
    out = v;
    return true;
}

}  // namespace kestrel
