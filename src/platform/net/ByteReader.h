#pragma once
// Reads big-endian numbers from a fixed buffer. Every read is bounds-checked: a read
// past the end fails, leaves the output untouched and marks the reader failed for good.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kestrel {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    bool U8(std::uint8_t& v);
    bool U16(std::uint16_t& v);
    bool U32(std::uint32_t& v);
    bool U64(std::uint64_t& v);
    bool I16(std::int16_t& v);
    bool I32(std::int32_t& v);
    bool I64(std::int64_t& v);
    bool F32(float& v);
    bool F64(double& v);
    bool Bytes(std::size_t count, std::span<const std::uint8_t>& out);
    bool Text(std::size_t count, std::string& out);
    bool Skip(std::size_t count);

    std::size_t remaining() const { return failed_ ? 0 : data_.size() - pos_; }
    std::size_t position() const { return pos_; }
    bool failed() const { return failed_; }
    bool AtEnd() const { return !failed_ && pos_ == data_.size(); }

private:
    bool Need(std::size_t count);
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace kestrel
