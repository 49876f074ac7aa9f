// The relay's message decoder and protocol logic on arbitrary input. The input is a
// series of chunks [peer (1 byte), length (2 bytes), datagram]; two peers are connected
// and greeted first, so the fuzzer reaches rooms, lobbies, events and properties.
#include "platform/net/Frame.h"
#include "platform/net/Message.h"
#include "platform/relaycore/RelayCore.h"

#include <cstdlib>

using namespace kestrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)Message::Decode(std::span<const std::uint8_t>(data, size));

    relay::RelayConfig config;
    config.maxMessageBytes = 2048;
    config.maxRooms = 8;
    relay::RelaySink sink;
    std::size_t out = 0;
    sink.send = [&](std::span<const relay::PeerId> to, std::span<const std::uint8_t> bytes, bool) {
        // What the relay sends must itself decode: a frame of well-formed records (or, to a
        // client of the unframed protocol, a plain message).
        if (bytes.empty() || bytes[0] != kFrameVersion) {
            if (!Message::Decode(bytes)) std::abort();
        } else {
            FrameReader reader(bytes);
            FrameReader::Record r;
            while (reader.Next(r)) {
                if (r.kind == FrameRecord::Message && !Message::Decode(r.message)) std::abort();
            }
            if (reader.failed()) std::abort();
        }
        out += to.size();
    };
    sink.disconnect = [](relay::PeerId) {};
    relay::RelayCore core(config, sink);
    FrameWriter helloFrame;
    helloFrame.Message(Message(OpCode::Connect)
                           .Set(ParamKey::ProtocolVersion, kProtocolVersion)
                           .Set(ParamKey::AppVersion, std::string("1.0"))
                           .Encode());
    const std::vector<std::uint8_t> hello(helloFrame.bytes().begin(), helloFrame.bytes().end());
    std::int64_t now = 0;
    for (relay::PeerId p = 1; p <= 3; ++p) {
        core.OnConnected(p, now);
        if (p < 3) core.OnReceive(p, hello, now);
    }
    std::size_t i = 0;
    while (i + 3 <= size) {
        relay::PeerId peer = 1 + data[i] % 3;
        std::size_t len = (static_cast<std::size_t>(data[i + 1]) << 8) | data[i + 2];
        i += 3;
        len = std::min(len, size - i);
        now += data[i - 3] >> 4;
        if (!core.HasPeer(peer)) core.OnConnected(peer, now);
        core.OnReceive(peer, std::span<const std::uint8_t>(data + i, len), now);
        i += len;
        if ((data[i - 1 < size ? i - 1 : 0] & 0x3F) == 0) core.Tick(now + 20000);
        core.Flush(now);
    }
    (void)out;
    return 0;
}
