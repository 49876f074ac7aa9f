#pragma once
// A message as a client puts it on the wire: alone in a frame.
#include "platform/net/Frame.h"
#include "platform/net/Message.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kestrel::test {

inline std::vector<std::uint8_t> Framed(std::span<const std::uint8_t> message) {
    FrameWriter w;
    w.Message(message);
    return {w.bytes().begin(), w.bytes().end()};
}

inline std::vector<std::uint8_t> Framed(const Message& m) {
    return Framed(m.Encode());
}

}  // namespace kestrel::test
