#pragma once
// The value serializer's wire form: a one-byte tag, then the value (docs/protocol.md).
// Decoding is bounded: it never reads past its buffer, rejects unknown tags, nesting
// deeper than kMaxDepth and counts larger than the bytes left, and fails rather than
// guessing.
#include "platform/net/ByteReader.h"
#include "platform/net/ByteWriter.h"
#include "platform/net/TypeRegistry.h"
#include "platform/net/Value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kestrel {

namespace ValueTag {
inline constexpr std::uint8_t Null = 0x2A;       // '*'
inline constexpr std::uint8_t Byte = 0x62;       // 'b'
inline constexpr std::uint8_t Bool = 0x6F;       // 'o'
inline constexpr std::uint8_t Int16 = 0x6B;      // 'k'
inline constexpr std::uint8_t Int32 = 0x69;      // 'i'
inline constexpr std::uint8_t Int64 = 0x6C;      // 'l'
inline constexpr std::uint8_t Float = 0x66;      // 'f'
inline constexpr std::uint8_t Double = 0x64;     // 'd'
inline constexpr std::uint8_t String = 0x73;     // 's'
inline constexpr std::uint8_t ByteArray = 0x78;  // 'x'
inline constexpr std::uint8_t Array = 0x7A;      // 'z'
inline constexpr std::uint8_t Vector2 = 0x56;    // 'V'
inline constexpr std::uint8_t Vector3 = 0x57;    // 'W'
inline constexpr std::uint8_t Dictionary = 0x68; // 'h'
inline constexpr std::uint8_t Custom = 0x63;     // 'c'
}  // namespace ValueTag

class ValueCodec {
public:
    static constexpr int kMaxDepth = 16;

    static void Write(ByteWriter& out, const Value& value);
    static std::vector<std::uint8_t> Encode(const Value& value);

    // With a registry, custom values must use a registered code and its exact block
    // length; without one (the relay) any well-formed custom block is accepted.
    static bool Read(ByteReader& in, Value& out, const TypeRegistry* registry = nullptr, int depth = 0);
    // The whole buffer must be exactly one value.
    static std::optional<Value> Decode(std::span<const std::uint8_t> bytes, const TypeRegistry* registry = nullptr);
};

}  // namespace kestrel
