#pragma once
#include <cstdint>

namespace kestrel {

// `boxId` is sent as it stands: the box id + 100 for a box in a slot, the plain id for a
// box just bought or won. `check`: 1 when paid with gems.
struct RequestOpenBox {
    static constexpr std::int32_t kSlotOffset = 100;

    std::int32_t boxIndex = 0;
    std::int32_t boxId = 0;
    std::int32_t check = 0;

    static RequestOpenBox FromSlot(std::int32_t slot, std::int32_t boxId, bool byGem) {
        return {slot, boxId + kSlotOffset, byGem ? 1 : 0};
    }
    static RequestOpenBox Plain(std::int32_t boxId) { return {0, boxId, 0}; }
};

}  // namespace kestrel
