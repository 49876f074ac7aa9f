#pragma once
// A character's streamed animation values: 24 bytes. The wire order (attackVelocity
// first) differs from the declaration order below.
#include "platform/net/ByteReader.h"
#include "platform/net/ByteWriter.h"

#include <cstddef>
#include <cstdint>

namespace kestrel {

struct NetAnimationData {
    static constexpr std::uint8_t TypeCode = 'Y';
    static constexpr std::size_t BlockLength = 24;
    static constexpr const char* TypeName = "NetAnimationData";

    float speedMove = 0, velocityX = 0, velocityY = 0, attackVelocity = 0;
    std::int32_t triggerMoverment = 0, triggerAttack = 0;

    void Write(ByteWriter& w) const;
    static bool Read(ByteReader& r, NetAnimationData& out);
    bool operator==(const NetAnimationData&) const = default;
};

}  // namespace kestrel
