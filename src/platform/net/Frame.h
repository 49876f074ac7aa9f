#pragma once
// The datagram payload between client and relay: a frame of records (docs/protocol.md).
// Every frame starts with kFrameVersion, which is no operation code, so a peer of the older
// unframed protocol and a peer of this one each see at once that the other speaks another
// protocol. Stream updates and events have fixed compact records whose payload (the
// value-encoded data) is carried as opaque bytes: the relay reads the header it needs and
// copies the rest. Every other message travels whole in a Message record.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrel {

inline constexpr std::uint8_t kFrameVersion = 0xF1;

enum class FrameRecord : std::uint8_t {
    Message = 1,     // length, a whole message (op, parameters)
    Update = 2,      // client: view, sent time, length, data
    Event = 3,       // client: code, flags, [targets], length, data
    StreamData = 4,  // relay: sender, view - sender * 1000, base - sent time, length, data
    EventData = 5,   // relay: sender, code, length, data (length 0: no data)
    TimeBase = 6,    // relay: the time later StreamData records count back from
};

// Flags of an Event record.
namespace EventFlags {
inline constexpr std::uint8_t ReceiversMask = 0x03;  // ReceiverGroup
inline constexpr std::uint8_t Unreliable = 0x04;
inline constexpr std::uint8_t Targeted = 0x08;  // a list of target actors follows
inline constexpr std::uint8_t Known = 0x0F;
}  // namespace EventFlags

// Views of one actor: its range of view ids starts at actor * kFrameViewsPerActor.
inline constexpr std::int64_t kFrameViewsPerActor = 1000;

struct FrameUpdate {
    std::int32_t view = 0;
    std::int64_t sent = 0;
    std::span<const std::uint8_t> data;
};
struct FrameEvent {
    std::uint8_t code = 0;
    std::uint8_t flags = 0;
    std::vector<std::int32_t> targets;
    std::span<const std::uint8_t> data;
};
struct FrameStream {
    std::int32_t sender = 0;
    std::int32_t view = 0;
    std::int64_t sent = 0;
    std::span<const std::uint8_t> data;
};
struct FrameEventData {
    std::int32_t sender = 0;
    std::uint8_t code = 0;
    std::span<const std::uint8_t> data;  // empty: none
};

class FrameWriter {
public:
    FrameWriter() { Clear(); }
    void Clear();
    bool empty() const { return bytes_.size() <= 1; }
    std::size_t size() const { return bytes_.size(); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    // Records written so far.
    std::size_t records() const { return records_; }

    void Message(std::span<const std::uint8_t> message);
    void Update(std::int32_t view, std::int64_t sent, std::span<const std::uint8_t> data);
    void Event(std::uint8_t code, std::uint8_t flags, std::span<const std::int32_t> targets,
               std::span<const std::uint8_t> data);
    void TimeBase(std::int64_t base);
    // Needs a TimeBase earlier in the frame.
    void StreamData(std::int32_t sender, std::int32_t view, std::int64_t sent,
                    std::span<const std::uint8_t> data);
    void EventData(std::int32_t sender, std::uint8_t code, std::span<const std::uint8_t> data);

    // The most bytes a record of `payload` bytes adds besides the payload.
    static constexpr std::size_t kMaxRecordOverhead = 48;

private:
    void Varint(std::uint64_t v);
    void Signed(std::int64_t v);
    void Blob(std::span<const std::uint8_t> data);
    std::vector<std::uint8_t> bytes_;
    std::int64_t base_ = 0;
    std::size_t records_ = 0;
};

// Reads a frame's records in order. A frame that does not start with kFrameVersion, a
// record of an unknown kind, a length beyond the frame, a varint longer than ten bytes,
// or a value outside its field's range fails: Next returns false and failed() is true.
class FrameReader {
public:
    explicit FrameReader(std::span<const std::uint8_t> bytes);
    bool versionOk() const { return versionOk_; }
    bool failed() const { return failed_; }

    struct Record {
        FrameRecord kind = FrameRecord::Message;
        std::span<const std::uint8_t> message;
        FrameUpdate update;
        FrameEvent event;
        FrameStream stream;
        FrameEventData eventData;
    };
    // The next record; false at the end of the frame or when it is malformed. A TimeBase
    // record is taken in here and not returned.
    bool Next(Record& out);

private:
    bool Fail() {
        failed_ = true;
        return false;
    }
    bool U8(std::uint8_t& v);
    bool Varint(std::uint64_t& v);
    bool Signed(std::int64_t& v);
    bool Int32(std::int32_t& v);  // a signed varint that fits 32 bits
    bool Blob(std::span<const std::uint8_t>& out);
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::int64_t base_ = 0;
    bool versionOk_ = false;
    bool failed_ = false;
};

}  // namespace kestrel
