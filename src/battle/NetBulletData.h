#pragma once
// A bullet hit: damage, the shooter's player id and the bullet id, three big-endian
// int16 in a 12-byte block (6 bytes used).
#include "platform/net/ByteReader.h"
#include "platform/net/ByteWriter.h"

#include <cstddef>
#include <cstdint>

namespace kestrel {

struct NetBulletData {
    static constexpr std::uint8_t TypeCode = 'L';
    static constexpr std::size_t BlockLength = 12;
    static constexpr std::size_t UsedLength = 6;
    static constexpr const char* TypeName = "NetBulletData";

    std::int16_t damage = 0, masterId = 0, bulletId = 0;

    void Write(ByteWriter& w) const;
    static bool Read(ByteReader& r, NetBulletData& out);
    bool operator==(const NetBulletData&) const = default;
};

}  // namespace kestrel
