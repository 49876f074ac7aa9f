/*
 * Builds a byte buffer either in the writer's own vector or in one the caller supplies. Writes all
 * go through buf(), which picks the target, and the signed forms reuse the unsigned ones.
 */
#pragma once
// Appends big-endian numbers and raw bytes to a growing buffer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kestrel {

class ByteWriter {
public:
    ByteWriter() = default;
    // Keeps a pointer, so the vector must outlive the writer. Writing continues after its present
    // contents, which size() and data() include.
    explicit ByteWriter(std::vector<std::uint8_t>& out) : external_(&out) {}

    void U8(std::uint8_t v) { buf().push_back(v); }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void U64(std::uint64_t v);
    void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void I64(std::int64_t v) { U64(static_cast<std::uint64_t>(v)); }
    void F32(float v);
    void F64(double v);
    void Bytes(std::span<const std::uint8_t> bytes);
    void Text(std::string_view text);
    void Zeros(std::size_t count);

    std::size_t size() const { return external_ ? external_->size() : own_.size(); }
    const std::vector<std::uint8_t>& data() const { return external_ ? *external_ : own_; }
    // The writer's own buffer is moved out, but a caller's vector is copied and keeps its
    // contents.
    std::vector<std::uint8_t> Take() { return external_ ? *external_ : std::move(own_); }

private:
    std::vector<std::uint8_t>& buf() { return external_ ? *external_ : own_; }
    std::vector<std::uint8_t> own_;
    std::vector<std::uint8_t>* external_ = nullptr;
};

}  // namespace kestrel
