#pragma once
#include "platform/base/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

// The content of an opened box; 0 means none.
struct GSOpenBox {
    std::int32_t boxId = 0;
    std::int32_t coinReceived = 0;
    std::int32_t heroIdReceivedCard = 0;
    std::int32_t heroIdNew = 0;
    std::int32_t cardNumReceived = 0;
    std::int32_t gemBonus = 0;
};
KESTREL_RECORD(GSOpenBox, boxId, coinReceived, heroIdReceivedCard, heroIdNew, cardNumReceived, gemBonus)

}  // namespace kestrel
