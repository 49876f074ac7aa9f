#pragma once
// The values one observed object sends per stream update: written in order by the
// owner, read in the same order by the others.
#include "platform/net/Value.h"
#include "platform/net/ValueConvert.h"

#include <cstddef>
#include <cstdint>

namespace kestrel {

class NetworkStream {
public:
    NetworkStream() : writing_(true) {}
    explicit NetworkStream(const Value::Array& received, std::int64_t sentServerTime = 0, int sender = 0)
        : writing_(false), read_(&received), sentServerTime_(sentServerTime), sender_(sender) {}

    bool isWriting() const { return writing_; }
    bool isReading() const { return !writing_; }
    // The sender's network time when it wrote this update (reading only).
    std::int64_t sentServerTime() const { return sentServerTime_; }
    int sender() const { return sender_; }

    template <class T>
    void SendNext(const T& value) { written_.push_back(ToValue(value)); }
    // False (and `out` untouched) when the next value is missing or of another type.
    template <class T>
    bool ReceiveNext(T& out) {
        if (!read_ || next_ >= read_->size()) return false;
        return FromValue((*read_)[next_++], out);
    }
    std::size_t count() const { return writing_ ? written_.size() : (read_ ? read_->size() : 0); }
    Value::Array& written() { return written_; }

private:
    bool writing_;
    Value::Array written_;
    const Value::Array* read_ = nullptr;
    std::size_t next_ = 0;
    std::int64_t sentServerTime_ = 0;
    int sender_ = 0;
};

}  // namespace kestrel
