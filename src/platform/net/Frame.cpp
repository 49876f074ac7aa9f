/*
 * Turns records into a compact byte frame and reads them back. Writer and reader mirror each other
 * field by field: integers go through zigzag and varint coding, payloads go as a length and raw
 * bytes. Both sides keep a time base, starting at zero and replaced by a TimeBase record, so the
 * order of records matters to the stream times after it. The reader checks each length against the
 * bytes left, hands out views into the caller's buffer instead of copies, and stays failed after
 * the first malformed record.
 */
#include "platform/net/Frame.h"

#include <limits>

namespace kestrel {

namespace {
// Folds the sign into the lowest bit so that small negatives stay short as varints: 0, -1, 1, -2
// become 0, 1, 2, 3. The right shift gives all ones for a negative value, which flips the other
// bits.
std::uint64_t ZigZag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t UnZigZag(std::uint64_t v) {
    // The low bit becomes a mask of 0 or -1, so 3 gives 1 ^ -1 = -2.
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}
bool FitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}
}  // namespace

// ---------------------------------------------------------------- writer

void FrameWriter::Clear() {
    bytes_.clear();
    // The version byte is always present, which is why empty() compares the size with 1 and not 0.
    bytes_.push_back(kFrameVersion);
    base_ = 0;
    records_ = 0;
}

// Writes seven bits per byte, lowest first, with the high bit set on all but the last: 300 becomes
// 0xAC 0x02. Zero still takes one byte.
void FrameWriter::Varint(std::uint64_t v) {
    while (v >= 0x80) {
        // The cast keeps the low eight bits: seven of the value plus the continuation bit.
        bytes_.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    bytes_.push_back(static_cast<std::uint8_t>(v));
}

void FrameWriter::Signed(std::int64_t v) {
    Varint(ZigZag(v));
}

void FrameWriter::Blob(std::span<const std::uint8_t> data) {
    Varint(data.size());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void FrameWriter::Message(std::span<const std::uint8_t> message) {
    bytes_.push_back(static_cast<std::uint8_t>(FrameRecord::Message));
    Blob(message);
    ++records_;
}

void FrameWriter::Update(std::int32_t view, std::int64_t sent, std::span<const std::uint8_t> data) {
    bytes_.push_back(static_cast<std::uint8_t>(FrameRecord::Update));
    Signed(view);
    Signed(sent);
    Blob(data);
    ++records_;
}

void FrameWriter::Event(std::uint8_t code, std::uint8_t flags, std::span<const std::int32_t> targets,
                        std::span<const std::uint8_t> data) {
    bytes_.push_back(static_cast<std::uint8_t>(FrameRecord::Event));
    bytes_.push_back(code);
    bytes_.push_back(flags);
    // The list is written only under this flag, since the reader looks for a target count only
    // when the flag is set. Targets passed without it are dropped.
    if (flags & EventFlags::Targeted) {
        Varint(targets.size());
        for (std::int32_t a : targets) Signed(a);
    }
    Blob(data);
    ++records_;
}

// Adds bytes but leaves the record count alone, so a frame holding only a time base has records()
// at 0 while empty() is false.
void FrameWriter::TimeBase(std::int64_t base) {
    bytes_.push_back(static_cast<std::uint8_t>(FrameRecord::TimeBase));
    Signed(base);
    base_ = base;
}

void FrameWriter::StreamData(std::int32_t sender, std::int32_t view, std::int64_t sent,
                             std::span<const std::uint8_t> data) {
    bytes_.push_back(static_cast<std::uint8_t>(FrameRecord::StreamData));
    Signed(sender);
    // Relative to the sender's own range the number is small: sender 3 and view 3007 write 7, a
    // single byte. Widening to 64 bits first keeps the product from overflowing.
    Signed(static_cast<std::int64_t>(view) - static_cast<std::int64_t>(sender) * kFrameViewsPerActor);
    // Wraps rather than overflows for a sent time far from the base; read back the same way.
    Signed(static_cast<std::int64_t>(static_cast<std::uint64_t>(base_) - static_cast<std::uint64_t>(sent)));
    Blob(data);
    ++records_;
}

void FrameWriter::EventData(std::int32_t sender, std::uint8_t code, std::span<const std::uint8_t> data) {
    bytes_.push_back(static_cast<std::uint8_t>(FrameRecord::EventData));
    Signed(sender);
    bytes_.push_back(code);
    Blob(data);
    ++records_;
}

// ---------------------------------------------------------------- reader

FrameReader::FrameReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
    versionOk_ = !bytes.empty() && bytes[0] == kFrameVersion;
    // For an empty span this lies past the end, but failed_ is then set and Next returns before
    // any read.
    at_ = 1;
    if (!versionOk_) failed_ = true;
}

bool FrameReader::U8(std::uint8_t& v) {
    if (at_ >= bytes_.size()) return false;
    v = bytes_[at_++];
    return true;
}

bool FrameReader::Varint(std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        std::uint8_t b;
        if (!U8(b)) return false;
        // Nine bytes have filled 63 bits, so the tenth may add just one and may not continue.
        if (shift == 63 && b > 1) return false;  // more than 64 bits
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

bool FrameReader::Signed(std::int64_t& v) {
    std::uint64_t u;
    if (!Varint(u)) return false;
    v = UnZigZag(u);
    return true;
}

bool FrameReader::Int32(std::int32_t& v) {
    std::int64_t w;
    if (!Signed(w) || !FitsInt32(w)) return false;
    v = static_cast<std::int32_t>(w);
    return true;
}

bool FrameReader::Blob(std::span<const std::uint8_t>& out) {
    std::uint64_t n;
    // Comparing with the bytes left, rather than adding n to the position, cannot overflow for a
    // huge n.
    if (!Varint(n) || n > bytes_.size() - at_) return false;
    // The result points into the buffer given to the constructor, which must outlive it.
    out = bytes_.subspan(at_, static_cast<std::size_t>(n));
    at_ += static_cast<std::size_t>(n);
    return true;
}

// Fills only the member that matches out.kind; the others keep what an earlier call left there.
// After a false return, failed() tells a malformed frame from a clean end.
bool FrameReader::Next(Record& out) {
    if (failed_) return false;
    for (;;) {
        if (at_ >= bytes_.size()) return false;
        std::uint8_t kind;
        // The result can be ignored because the check above guarantees a byte.
        U8(kind);
        switch (static_cast<FrameRecord>(kind)) {
            case FrameRecord::Message:
                out.kind = FrameRecord::Message;
                if (!Blob(out.message)) return Fail();
                return true;
            case FrameRecord::Update:
                out.kind = FrameRecord::Update;
                if (!Int32(out.update.view) || !Signed(out.update.sent) || !Blob(out.update.data))
                    return Fail();
                return true;
            case FrameRecord::Event: {
                out.kind = FrameRecord::Event;
                FrameEvent& e = out.event;
                // A caller may pass the same Record again, so targets of an earlier event must go;
                // clearing also keeps the vector's capacity.
                e.targets.clear();
                if (!U8(e.code) || !U8(e.flags) || (e.flags & ~EventFlags::Known)) return Fail();
                if (e.flags & EventFlags::Targeted) {
                    std::uint64_t n;
                    // Every target takes at least a byte.
                    if (!Varint(n) || n > bytes_.size() - at_) return Fail();
                    // Reserving after the check keeps a tiny frame with a huge count from asking
                    // for more entries than it has bytes.
                    e.targets.reserve(static_cast<std::size_t>(n));
                    for (std::uint64_t i = 0; i < n; ++i) {
                        std::int32_t a;
                        if (!Int32(a)) return Fail();
                        e.targets.push_back(a);
                    }
                }
                if (!Blob(e.data)) return Fail();
                return true;
            }
            case FrameRecord::StreamData: {
                out.kind = FrameRecord::StreamData;
                FrameStream& s = out.stream;
                std::int64_t rel, age;
                if (!Int32(s.sender) || !Signed(rel) || !Signed(age)) return Fail();
                // Keeps the sum below from overflowing. No valid pair is refused: sender * 1000
                // stays under about 2.2e12 in size, and the limit is about 4.4e12.
                if (rel > (std::int64_t{1} << 42) || rel < -(std::int64_t{1} << 42)) return Fail();
                const std::int64_t view = rel + static_cast<std::int64_t>(s.sender) * kFrameViewsPerActor;
                if (!FitsInt32(view)) return Fail();
                s.view = static_cast<std::int32_t>(view);
                // Undoes the writer's subtraction: with base 5000 and sent 4980 the record holds
                // 20, and 5000 - 20 gives 4980 again.
                s.sent = static_cast<std::int64_t>(static_cast<std::uint64_t>(base_) -
                                                   static_cast<std::uint64_t>(age));
                if (!Blob(s.data)) return Fail();
                return true;
            }
            case FrameRecord::EventData:
                out.kind = FrameRecord::EventData;
                if (!Int32(out.eventData.sender) || !U8(out.eventData.code) || !Blob(out.eventData.data))
                    return Fail();
                return true;
            case FrameRecord::TimeBase:
                if (!Signed(base_)) return Fail();
                // Goes on to the next record, so a frame that ends with a time base ends cleanly.
                continue;
            default:
                return Fail();
        }
    }
}

}  // namespace kestrel
