/*
 * Decodes numbers, byte runs and text by advancing pos_ through the buffer. Every read first
 * passes through Need, directly or by way of another read, so callers can chain reads and check
 * the result once at the end.
 */
#include "platform/net/ByteReader.h"

#include <bit>

namespace kestrel {

// Failure sticks: after a U32 fails with three bytes left, a U8 fails too. Comparing with the
// bytes left, instead of adding count to pos_, keeps a huge count from overflowing; pos_ never
// passes the size, so the subtraction cannot wrap.
bool ByteReader::Need(std::size_t count) {
    if (failed_ || data_.size() - pos_ < count) {
        failed_ = true;
        return false;
    }
    return true;
}

bool ByteReader::U8(std::uint8_t& v) {
    if (!Need(1)) return false;
    v = data_[pos_++];
    return true;
}

bool ByteReader::U16(std::uint16_t& v) {
    if (!Need(2)) return false;
    // The bytes 0x12 0x34 give 0x1234.
    v = static_cast<std::uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
    pos_ += 2;
    return true;
}

bool ByteReader::U32(std::uint32_t& v) {
    if (!Need(4)) return false;
    std::uint32_t r = 0;
    for (int i = 0; i < 4; ++i) r = (r << 8) | data_[pos_ + i];
    pos_ += 4;
    v = r;
    return true;
}

bool ByteReader::U64(std::uint64_t& v) {
    if (!Need(8)) return false;
    std::uint64_t r = 0;
    for (int i = 0; i < 8; ++i) r = (r << 8) | data_[pos_ + i];
    pos_ += 8;
    v = r;
    return true;
}

bool ByteReader::I16(std::int16_t& v) {
    std::uint16_t u;
    if (!U16(u)) return false;
    // Keeps the bit pattern, so 0xFFFE becomes -2.
    v = static_cast<std::int16_t>(u);
    return true;
}

bool ByteReader::I32(std::int32_t& v) {
    std::uint32_t u;
    if (!U32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
}

bool ByteReader::I64(std::int64_t& v) {
    std::uint64_t u;
    if (!U64(u)) return false;
    v = static_cast<std::int64_t>(u);
    return true;
}

bool ByteReader::F32(float& v) {
    std::uint32_t u;
    if (!U32(u)) return false;
    v = std::bit_cast<float>(u);
    return true;
}

bool ByteReader::F64(double& v) {
    std::uint64_t u;
    if (!U64(u)) return false;
    v = std::bit_cast<double>(u);
    return true;
}

bool ByteReader::Bytes(std::size_t count, std::span<const std::uint8_t>& out) {
    if (!Need(count)) return false;
    // A view into the reader's buffer, not a copy, so it is valid only as long as that buffer.
    out = data_.subspan(pos_, count);
    pos_ += count;
    return true;
}

bool ByteReader::Text(std::size_t count, std::string& out) {
    std::span<const std::uint8_t> bytes;
    if (!Bytes(count, bytes)) return false;
    // Copies the bytes, so the text outlives the buffer; zero bytes are kept and no encoding is
    // checked.
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool ByteReader::Skip(std::size_t count) {
    if (!Need(count)) return false;
    pos_ += count;
    return true;
}

}  // namespace kestrel
