#pragma once
#include "platform/base/Json.h"

#include <cstdint>

namespace kestrel {

struct AvailableItemInLeague {
    std::uint8_t typeId = 0;  // 0 = a hero
    std::uint8_t value = 0;   // the hero type when typeId is 0
};
KESTREL_RECORD(AvailableItemInLeague, typeId, value)

}  // namespace kestrel
