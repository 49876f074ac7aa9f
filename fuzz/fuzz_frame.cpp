// The frame decoder on arbitrary input: it must never read past the frame, and every frame it
// accepts must write back, record by record, to a frame that reads the same.
#include "platform/net/Frame.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace kestrel;

namespace {

// Decides whether a record survived the round trip. Data is compared byte by byte, not by address,
// since the two records come from different buffers.
bool Same(const FrameReader::Record& a, const FrameReader::Record& b) {
    auto eq = [](std::span<const std::uint8_t> x, std::span<const std::uint8_t> y) {
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin());
    };
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case FrameRecord::Message:
            return eq(a.message, b.message);
        case FrameRecord::Update:
            return a.update.view == b.update.view && a.update.sent == b.update.sent &&
                   eq(a.update.data, b.update.data);
        case FrameRecord::Event:
            return a.event.code == b.event.code && a.event.flags == b.event.flags &&
                   a.event.targets == b.event.targets && eq(a.event.data, b.event.data);
        case FrameRecord::StreamData:
            return a.stream.sender == b.stream.sender && a.stream.view == b.stream.view &&
                   a.stream.sent == b.stream.sent && eq(a.stream.data, b.stream.data);
        case FrameRecord::EventData:
            return a.eventData.sender == b.eventData.sender && a.eventData.code == b.eventData.code &&
                   eq(a.eventData.data, b.eventData.data);
        default:
            // A kind without a case counts as different, so a new record kind needs a case both
            // here and in the writing switch below.
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FrameReader reader(std::span<const std::uint8_t>(data, size));
    std::vector<FrameReader::Record> records;
    FrameReader::Record r;
    while (reader.Next(r)) records.push_back(r);
    // Refusing the input is a valid result. The records read before the failure are dropped, as
    // the round trip is only demanded of frames accepted whole.
    if (reader.failed()) return 0;

    FrameWriter w;
    for (const auto& rec : records) {
        switch (rec.kind) {
            case FrameRecord::Message:
                w.Message(rec.message);
                break;
            case FrameRecord::Update:
                w.Update(rec.update.view, rec.update.sent, rec.update.data);
                break;
            case FrameRecord::Event:
                w.Event(rec.event.code, rec.event.flags, rec.event.targets, rec.event.data);
                break;
            case FrameRecord::StreamData:
                // The time base goes first, set to the record's own time. The reader must not
                // return it as a record: two stream records make four writes here, yet exactly two
                // must come back.
                w.TimeBase(rec.stream.sent);
                w.StreamData(rec.stream.sender, rec.stream.view, rec.stream.sent, rec.stream.data);
                break;
            case FrameRecord::EventData:
                w.EventData(rec.eventData.sender, rec.eventData.code, rec.eventData.data);
                break;
            default:
                std::abort();
        }
    }
    FrameReader again(w.bytes());
    std::size_t i = 0;
    while (again.Next(r)) {
        // The index is checked first, so a surplus record aborts instead of reading past the list.
        if (i >= records.size() || !Same(r, records[i])) std::abort();
        ++i;
    }
    // The loop also ends when the reader fails or stops early, so both are checked: three records
    // written and two read back leave i at 2, which aborts.
    if (again.failed() || i != records.size()) std::abort();
    return 0;
}
