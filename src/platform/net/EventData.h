#pragma once
#include "platform/net/Value.h"

#include <cstdint>

namespace kestrel {

// A raised event as received.
struct EventData {
    std::uint8_t code = 0;
    Value content;
    int sender = 0;
};

}  // namespace kestrel
