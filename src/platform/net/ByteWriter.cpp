/*
 * Splits wider values into bytes, highest first, and appends them to whichever vector buf()
 * selects, in the order ByteReader expects.
 */
#include "platform/net/ByteWriter.h"

#include <bit>
#include <cstring>

namespace kestrel {

void ByteWriter::U16(std::uint16_t v) {
    auto& b = buf();
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

void ByteWriter::U32(std::uint32_t v) {
    auto& b = buf();
    // For 0x01020304 the shifts 24, 16, 8 and 0 append 01, 02, 03 and 04.
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

void ByteWriter::U64(std::uint64_t v) {
    auto& b = buf();
    for (int shift = 56; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Writes the float's bit pattern unchanged, so NaN payloads and negative zero are kept.
void ByteWriter::F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
void ByteWriter::F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }

void ByteWriter::Bytes(std::span<const std::uint8_t> bytes) {
    auto& b = buf();
    b.insert(b.end(), bytes.begin(), bytes.end());
}

void ByteWriter::Text(std::string_view text) {
    auto& b = buf();
    // Adds no length or terminator; a reader must learn the count some other way.
    b.insert(b.end(), text.begin(), text.end());
}

void ByteWriter::Zeros(std::size_t count) {
    auto& b = buf();
    b.insert(b.end(), count, 0);
}

}  // namespace kestrel
